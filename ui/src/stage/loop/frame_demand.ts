// Whether the next display refresh has anything to draw. A frame is drawn when something asked
// for one (an input, a menu edit, a resize, a language change, a pause or a resume) or when the
// picture changes by itself: a swing, a return glide, a held ball, a torn thread's sway, a
// reflection still rising or fading. A scene where none of that holds looks the same at every
// refresh, so the loop sleeps until the next request instead of painting the same picture again.
// Pure functions over the stage and the renderer's state; time is handed in.

import type { BallView } from '../draw/ball_view.ts';
import { glintKey, glintTarget, type GlintLevels } from '../draw/draw_reflections.ts';
import type { Stage } from '../scene/stage_state.ts';

/** A torn thread sways with the renderer's clock; the renderer draws it above this tear. */
const TORN = 0.01;

/** True when some ball's drawing changes with time alone (no input needed). */
export function sceneMoves(stage: Stage): boolean {
  const running = !stage.paused;
  for (const ball of stage.scene) {
    if (ball.dragging || ball.tear > TORN) return true;
    // The scene clock stands still while paused, and with it every swing and glide.
    if (running && ((ball.sounding && ball.motion) || ball.returning)) return true;
  }
  return false;
}

/**
 * True when every reflection between the drawn balls has reached its target, so another frame
 * of the same views would draw them at the same strength.
 */
export function glintsSettled(levels: GlintLevels, views: readonly BallView[]): boolean {
  // The renderer skips a view it cannot place; its pairs are never stepped.
  const placed = views.filter((v) => Number.isFinite(v.x) && Number.isFinite(v.y) && v.radius > 0);
  for (const b of placed) {
    for (const n of placed) {
      if (n.seq === b.seq) continue;
      const level = levels.get(glintKey(b.seq, n.seq));
      const target = glintTarget(b, n);
      if (level === undefined ? target !== 0 : level !== target) return false;
    }
  }
  return true;
}

/** True while a change is newer than the ball-info list, which is rebuilt at most every 100 ms. */
export function infoPending(changedAtMs: number | null, lastInfoMs: number): boolean {
  return changedAtMs !== null && lastInfoMs < changedAtMs;
}

export interface FrameDemand {
  /** Something asked for a frame since the last one ran. */
  requested: boolean;
  /** The last drawn frame showed a picture that changes by itself. */
  moving: boolean;
  /** Performance-clock time of the last request the ball-info list has not shown yet. */
  changedAtMs: number | null;
}

export function idleDemand(): FrameDemand {
  return { requested: false, moving: false, changedAtMs: null };
}

/** Whether this refresh draws the stage. */
export function needsDraw(demand: FrameDemand): boolean {
  return demand.requested || demand.moving;
}

/** Whether another refresh is wanted after one at `lastInfoMs` (last ball-info rebuild). */
export function wantsNextFrame(demand: FrameDemand, lastInfoMs: number): boolean {
  return demand.requested || demand.moving || infoPending(demand.changedAtMs, lastInfoMs);
}

/**
 * The frame step of the first frame after a sleep: what it would be had the loop kept running
 * (one display refresh), not the whole sleep, which the loop clamps to its longest step. Returns
 * the frame time to pretend the previous refresh had and the sleep the renderer's clock skips.
 */
export function wakeStep(
  lastFrameMs: number,
  refreshMs: number,
  nowMs: number,
): { lastFrameMs: number; sleptSeconds: number } {
  const previous = nowMs - refreshMs;
  if (!(previous > lastFrameMs)) return { lastFrameMs, sleptSeconds: 0 };
  return { lastFrameMs: previous, sleptSeconds: (previous - lastFrameMs) / 1000 };
}
