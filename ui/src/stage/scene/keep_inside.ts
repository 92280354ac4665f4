// Every ball's rest position stays wholly inside the stage. A wider angle (a faster tempo), a
// longer thread (a lower tone) or a narrower window can carry a ball's rest position past the
// edge, where it can be neither seen nor grabbed. Such a ball's pivot moves sideways, as
// little as it takes; its thread, tempo and angle stay, and a swing goes on unbroken, since the
// swing and its beats do not depend on where the pivot is.

import { clamp } from '../../shared/numbers.ts';
import type { Ball } from './ball.ts';
import { rebuildGesture, syncFromGesture } from './sounding.ts';
import type { Stage } from './stage_state.ts';

/**
 * The pivot x nearest to `pivotX` that puts a rest position `offset` px to the side of its
 * pivot wholly inside a stage `width` wide; the pivot stays inside too where both fit.
 */
export function pivotKeepingInside(pivotX: number, offset: number, width: number, radius: number): number {
  const lo = radius - offset;
  const hi = width - radius - offset;
  if (lo > hi) return width / 2 - offset;
  const inLo = Math.max(lo, radius);
  const inHi = Math.min(hi, width - radius);
  return inLo <= inHi ? clamp(pivotX, inLo, inHi) : clamp(pivotX, lo, hi);
}

function isInside(x: number, width: number, radius: number): boolean {
  return x >= radius - 1e-9 && x <= width - radius + 1e-9;
}

/** Moves the pivot of every given ball not held whose rest position lies past a side edge. */
export function keepAnchorsInside(stage: Stage, balls: readonly Ball[] = stage.scene): void {
  const { width, ballRadius: r } = stage.layout;
  for (const ball of balls) {
    if (ball.dragging || isInside(ball.anchor.x, width, r)) continue;
    const x = pivotKeepingInside(ball.pivot.x, ball.anchor.x - ball.pivot.x, width, r);
    if (!Number.isFinite(x)) continue;
    const { bpm, angle, sounding } = ball.gesture;
    rebuildGesture(stage, ball, x, ball.thread);
    ball.gesture.set_tempo(bpm);
    ball.gesture.set_angle(angle);
    if (sounding) ball.gesture.start();
    syncFromGesture(stage, ball);
  }
}
