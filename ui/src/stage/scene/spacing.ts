// Keeping pivots apart, and laying the balls out again when the window changes size.

import { clamp } from '../../shared/numbers.ts';
import { lengthToTone, toneToLength } from '../../sound/pitch_grid.ts';
import type { Ball } from './ball.ts';
import { keepAnchorsInside } from './keep_inside.ts';
import { makeLayout } from './layout.ts';
import { ballTone, rebuildGesture, startSounding, syncFromGesture } from './sounding.ts';
import type { Stage } from './stage_state.ts';

const SPREAD_PASSES = 60;

/**
 * Positions pushed apart pairwise until neighbours are at least `gap` apart within [lo, hi].
 * `positions` must be sorted ascending; a window too narrow for all ends after the last pass
 * with the closest arrangement reached.
 */
export function spreadPositions(positions: readonly number[], lo: number, hi: number, gap: number): number[] {
  const p = positions.map((x) => clamp(x, lo, hi));
  for (let pass = 0; pass < SPREAD_PASSES; pass++) {
    let moved = false;
    for (let i = 0; i + 1 < p.length; i++) {
      const d = p[i + 1]! - p[i]!;
      if (d < gap) {
        let a = p[i]! - (gap - d) / 2;
        let b = p[i + 1]! + (gap - d) / 2;
        if (a < lo) {
          a = lo;
          b = Math.max(b, lo + gap);
        }
        if (b > hi) {
          b = hi;
          a = Math.min(a, b - gap);
        }
        p[i] = a;
        p[i + 1] = b;
        moved = true;
      }
    }
    if (!moved) break;
  }
  return p.map((x) => clamp(x, lo, hi));
}

/**
 * Gives the ball a new pivot and length, keeping its tempo and start angle. A sounding ball
 * restarts, unless `keepSwing`: then its start, swing and schedule go on untouched and only
 * its gesture is rebuilt for the new geometry.
 */
function repositionBall(stage: Stage, ball: Ball, pivotX: number, length: number, keepSwing: boolean): void {
  const wasSounding = ball.sounding;
  rebuildGesture(stage, ball, pivotX, length);
  ball.gesture.set_tempo(ball.bpm);
  ball.gesture.set_angle(ball.homeAngle);
  if (wasSounding && keepSwing && ball.schedule) {
    ball.gesture.start();
    syncFromGesture(stage, ball);
    // The same tone on the new length; registering again only replaces it.
    stage.engine.register(ball.schedule, ballTone(stage, ball));
    return;
  }
  syncFromGesture(stage, ball);
  if (wasSounding) startSounding(stage, ball);
}

/**
 * Pushes pivots of balls not being held at least two radii apart. Does not save. A sounding
 * ball that moves restarts, unless `keepSwing` (a resize: nothing about its swing changed).
 */
export function spreadPivots(stage: Stage, keepSwing = false): void {
  const { ballRadius: r, width } = stage.layout;
  const free = stage.scene.filter((b) => !b.dragging).sort((a, b) => a.pivot.x - b.pivot.x);
  const xs = spreadPositions(
    free.map((b) => b.pivot.x),
    r,
    width - r,
    2 * r,
  );
  free.forEach((ball, i) => {
    const x = xs[i]!;
    if (Math.abs(x - ball.pivot.x) > 0.5) repositionBall(stage, ball, x, ball.thread, keepSwing);
  });
  keepAnchorsInside(stage);
}

/**
 * A new window size: balls not held are spaced evenly in their left-to-right order, each
 * keeping its tone, tempo and start angle. Sounding ones swing on where they are in their bar:
 * a window edge dragged by hand gives dozens of resizes a second, and restarting on each would
 * strike beat 0 again and again and move the beat grid for good. Does not save.
 */
export function reflowOnResize(stage: Stage, width: number, height: number): void {
  const old = stage.layout;
  const layout = makeLayout(width, height, old.ballRadius);
  stage.layout = layout;
  const free = stage.scene
    .filter((b) => !b.dragging)
    .sort((a, b) => a.pivot.x / old.width - b.pivot.x / old.width);
  const n = free.length;
  free.forEach((ball, i) => {
    const tone = ball.note ?? lengthToTone(ball.thread, old.minLength, old.maxLength);
    const length = toneToLength(tone, layout.minLength, layout.maxLength);
    repositionBall(stage, ball, ((i + 1) / (n + 1)) * layout.width, length, true);
  });
  spreadPivots(stage, true);
}
