// A scene planned for export: one part from the track's first frame, its count-in (when its
// practice tools ask for one) first, then every swinging ball's beat 0, for the length asked:
// seconds of the whole file, or whole bars of the lead ball after the count-in.

import type { StageLayout } from '../stage/scene/layout.ts';
import { LONGEST_EXPORT_SECONDS, type ExportRequest } from './export_request.ts';
import { defaultLayout } from './offline_stage.ts';
import { partShape, type PlacedPart } from './part_stage.ts';
import { shareSound } from './shared_sound.ts';
import type { ExportPlan } from './track_render.ts';

export type Planned = { ok: true; plan: ExportPlan } | { ok: false; message: string };

/** The plan of a track `seconds` long with its parts placed, or why it cannot be rendered. */
export async function trackPlan(
  sampleRate: number,
  seconds: number,
  parts: readonly PlacedPart[],
  layout: StageLayout,
  seed: number,
): Promise<Planned> {
  const frames = Math.round(seconds * sampleRate);
  if (!(frames > 0)) return { ok: false, message: 'the length must be a positive number' };
  if (seconds > LONGEST_EXPORT_SECONDS)
    return { ok: false, message: 'the track would be longer than 4 hours' };
  return {
    ok: true,
    plan: { sampleRate, frames, parts, layout, shared: await shareSound(sampleRate), seed },
  };
}

/** Everything a render needs before its first chunk, or why the scene cannot be rendered. */
export async function planExport(
  request: ExportRequest,
  layout: StageLayout = defaultLayout(),
  seed = 1,
): Promise<Planned> {
  const { scene, sampleRate } = request;
  const part = {
    scene,
    length: { kind: 'open' as const },
    tempo: 100,
    countIn: scene.practice?.countIn ?? 0,
  };
  const shape = partShape(part, layout, seed);
  if (shape.bar === null) return { ok: false, message: 'no ball swings in this scene' };
  const seconds =
    'seconds' in request.length ? request.length.seconds : shape.countIn + request.length.bars * shape.bar;
  const span = { from: 0, beatZero: shape.countIn, until: Number.POSITIVE_INFINITY };
  return trackPlan(sampleRate, seconds, [{ part, span }], layout, seed);
}
