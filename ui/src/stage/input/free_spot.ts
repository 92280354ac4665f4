// Where a ball added without a pointer goes: the middle of the widest stretch between pivots,
// at a height where a press would make a new ball rather than catch one that hangs there.

import { clamp } from '../../shared/numbers.ts';
import type { StageLayout } from '../scene/layout.ts';
import { CREATE_ZONE, hitTestBall } from './pointer.ts';
import type { Stage } from '../scene/stage_state.ts';

export interface Spot {
  x: number;
  /** Thread length, as a press at (x, pivotY + length) would give. */
  length: number;
}

/** Centres of the stretches between neighbouring pivots and the borders, widest first. */
export function gapCentres(pivots: readonly number[], layout: StageLayout): number[] {
  const lo = layout.ballRadius;
  const hi = Math.max(lo, layout.width - layout.ballRadius);
  const xs = pivots.map((x) => clamp(x, lo, hi)).sort((a, b) => a - b);
  const bounds = [lo, ...xs, hi];
  const gaps = bounds.slice(1).map((to, i) => ({ from: bounds[i]!, width: to - bounds[i]! }));
  // Sorting is stable: of equally wide stretches the leftmost comes first.
  return gaps.sort((a, b) => b.width - a.width).map((g) => g.from + g.width / 2);
}

/** Thread lengths to try, the fresh ball's first, all ending inside the zone where presses create. */
function lengths(layout: StageLayout): number[] {
  const deepest = CREATE_ZONE * layout.height - layout.pivotY;
  const out: number[] = [];
  for (let l = layout.initialLength; l < deepest; l += 2.5 * layout.ballRadius) out.push(l);
  return out.length > 0 ? out : [layout.initialLength];
}

export function freeSpot(stage: Stage): Spot {
  const { layout } = stage;
  const xs = gapCentres(
    stage.scene.map((b) => b.pivot.x),
    layout,
  );
  const rows = lengths(layout);
  for (const x of xs) {
    for (const length of rows) {
      if (!hitTestBall(stage, { x, y: layout.pivotY + length })) return { x, length };
    }
  }
  // A stage too crowded for a free press still takes the ball in its widest stretch.
  return { x: xs[0]!, length: layout.initialLength };
}
