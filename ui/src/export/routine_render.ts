// A routine planned for export: every part's scene is loaded once to learn its count-in, its lead
// ball's first beat and its bar, and the parts are laid out on the track by the bar lines they
// change on. The track then plays each part in its own time.

import { LONGEST_EXPORT_SECONDS } from './export_request.ts';
import { closeStage, defaultLayout } from './offline_stage.ts';
import { partSounds } from './part_port.ts';
import { playPart } from './part_stage.ts';
import type { RoutineRequest } from './routine_request.ts';
import { routineTimeline } from './routine_timeline.ts';
import type { Planned } from './scene_render.ts';
import { shareSound } from './shared_sound.ts';
import type { StageLayout } from '../stage/scene/layout.ts';

export async function planRoutineExport(
  request: RoutineRequest,
  layout: StageLayout = defaultLayout(),
  seed = 1,
): Promise<Planned> {
  const { sampleRate, parts } = request;
  if (parts.length === 0) return { ok: false, message: 'the routine has no part to play' };
  const shapes = parts.map((part) => {
    const played = playPart(part, partSounds().port, layout, seed);
    closeStage(played.stage);
    return {
      length: part.length,
      countIn: played.countIn,
      leadOffset: played.leadOffset,
      bar: played.bar ?? Number.NaN,
    };
  });
  const timeline = routineTimeline(shapes, request.openBars);
  if (!timeline.ok) return timeline;
  const seconds = timeline.value[timeline.value.length - 1]!.until;
  if (seconds > LONGEST_EXPORT_SECONDS)
    return { ok: false, message: 'the track would be longer than 4 hours' };
  return {
    ok: true,
    plan: {
      sampleRate,
      frames: Math.round(seconds * sampleRate),
      parts: parts.map((part, i) => ({ part, span: timeline.value[i]! })),
      layout,
      shared: await shareSound(sampleRate),
      seed,
    },
  };
}
