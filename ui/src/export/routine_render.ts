// A routine rendered whole: every part's scene is loaded once before the first chunk (so that
// every beat's rendering is made, and each part's count-in and lead bar are known), the parts
// are laid out on the track by the bar lines they change on, and the chunks then play each
// part in its own time with the scene's renderer.

import { LONGEST_EXPORT_SECONDS } from './export_request.ts';
import { chunkPort } from './chunk_port.ts';
import { closeStage, defaultLayout } from './offline_stage.ts';
import { playPart, type PlayedPart } from './part_stage.ts';
import type { RoutineRequest } from './routine_request.ts';
import { routineTimeline } from './routine_timeline.ts';
import { EXPORT_CHANNELS, preRollFor, type ExportPlan } from './scene_render.ts';
import { chunkEngine, renderingsMade, shareSound } from './shared_sound.ts';
import type { StageLayout } from '../stage/scene/layout.ts';

export async function planRoutineExport(
  request: RoutineRequest,
  layout: StageLayout = defaultLayout(),
): Promise<{ ok: true; plan: ExportPlan } | { ok: false; message: string }> {
  const { sampleRate, parts } = request;
  const first = parts[0];
  if (!first) return { ok: false, message: 'the routine has no part to play' };
  const shared = await shareSound(sampleRate);
  const engine = chunkEngine(new OfflineAudioContext(EXPORT_CHANNELS, 128, sampleRate), shared);
  const played: PlayedPart[] = [];
  try {
    for (const part of parts) played.push(playPart(part, chunkPort(engine, 0, 0), layout));
    const shapes = parts.map((part, i) => ({
      length: part.length,
      countIn: played[i]!.countIn,
      leadOffset: played[i]!.leadOffset,
      bar: played[i]!.bar ?? Number.NaN,
    }));
    const timeline = routineTimeline(shapes, request.openBars);
    if (!timeline.ok) return timeline;
    const seconds = timeline.value[timeline.value.length - 1]!.until;
    if (seconds > LONGEST_EXPORT_SECONDS)
      return { ok: false, message: 'the track would be longer than 4 hours' };
    const preRoll = preRollFor(
      played.map((p) => p.stage),
      engine,
      sampleRate,
    );
    await renderingsMade(shared);
    const placed = parts.map((part, i) => ({ part, span: timeline.value[i]! }));
    const scene = { scene: first.scene, length: { seconds }, sampleRate };
    return {
      ok: true,
      plan: {
        request: scene,
        layout,
        shared,
        sampleRate,
        frames: Math.round(seconds * sampleRate),
        preRoll,
        parts: placed,
      },
    };
  } finally {
    for (const p of played) closeStage(p.stage);
    engine.dispose();
  }
}
