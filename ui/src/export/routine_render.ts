// A routine planned for export: every part's scene is loaded once to learn its count-in, its lead
// ball's first beat and its bar, and the parts are laid out on the track by the bar lines they
// change on. The track then plays each part in its own time.

import { defaultLayout } from './offline_stage.ts';
import { partShape } from './part_stage.ts';
import type { RoutineRequest } from './routine_request.ts';
import { routineTimeline } from './routine_timeline.ts';
import { trackPlan, type Planned } from './scene_render.ts';
import type { StageLayout } from '../stage/scene/layout.ts';

export async function planRoutineExport(
  request: RoutineRequest,
  layout: StageLayout = defaultLayout(),
  seed = 1,
): Promise<Planned> {
  const { sampleRate, parts } = request;
  if (parts.length === 0) return { ok: false, message: 'the routine has no part to play' };
  const shapes = parts.map((part) => {
    const shape = partShape(part, layout, seed);
    return { ...shape, length: part.length, bar: shape.bar ?? Number.NaN };
  });
  const timeline = routineTimeline(shapes, request.openBars);
  if (!timeline.ok) return timeline;
  const seconds = timeline.value[timeline.value.length - 1]!.until;
  const placed = parts.map((part, i) => ({ part, span: timeline.value[i]! }));
  return trackPlan(sampleRate, seconds, placed, layout, seed);
}
