// Where the player played, marked on each ball's arc: the ball's swing angle at the moment heard
// (so a hit before the turning point lies on the way in, a late one on the way out), a small
// ring in a cool colour for early and a warm one for late, fading out. The angle is kept, not a
// point, so a mark follows its ball's pivot and thread.

import type { BallView } from './ball_view.ts';

export interface HitMark {
  readonly seq: number;
  /** The ball's swing angle when the player played, radians. */
  readonly angle: number;
  /** Late positive. */
  readonly offsetMs: number;
  /** When the player played, on the picture's clock (audio-context seconds). */
  readonly time: number;
}

/** Seconds a mark takes to fade out once the picture reaches it. */
export const HIT_FADE = 1.6;

/** The marks still showing at picture time t. */
export function liveHits(marks: readonly HitMark[], t: number): HitMark[] {
  return marks.filter((m) => Number.isFinite(m.angle) && t - m.time < HIT_FADE);
}

export function drawHits(
  ctx: CanvasRenderingContext2D,
  views: readonly BallView[],
  marks: readonly HitMark[],
  t: number,
): void {
  for (const m of marks) {
    const v = views.find((view) => view.seq === m.seq);
    if (!v) continue;
    const alpha = Math.min(1, Math.max(0, 1 - (t - m.time) / HIT_FADE));
    if (alpha <= 0) continue;
    const x = v.pivotX + v.thread * Math.sin(m.angle);
    const y = v.pivotY + v.thread * Math.cos(m.angle);
    ctx.beginPath();
    ctx.arc(x, y, Math.max(3, 0.3 * v.radius), 0, 2 * Math.PI);
    ctx.strokeStyle = m.offsetMs >= 0 ? `rgba(255, 170, 90, ${alpha})` : `rgba(110, 200, 255, ${alpha})`;
    ctx.lineWidth = 2.5;
    ctx.stroke();
  }
}
