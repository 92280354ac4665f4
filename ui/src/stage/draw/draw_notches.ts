// The subdivisions of a swinging ball, marked on its arc: between two turning points the ball
// passes strike j of n at angle amplitude * cos(pi * j / n) (half way down at the eighths, half
// the amplitude at the triplets), the same places going either way. Faint ticks across the
// path, just outside the ball, so they show between its passes.

import type { BallView } from './ball_view.ts';

/** The angles of the n - 1 subdivision points of a swing of amplitude `amplitude`. */
export function notchAngles(subdivision: number, amplitude: number): number[] {
  const angles: number[] = [];
  for (let j = 1; j < subdivision; j++) angles.push(amplitude * Math.cos((Math.PI * j) / subdivision));
  return angles;
}

export function drawNotches(ctx: CanvasRenderingContext2D, v: BallView): void {
  if (!(v.subdivision > 1) || !Number.isFinite(v.amplitude) || v.amplitude === 0) return;
  const inner = v.thread + 1.15 * v.radius;
  const outer = v.thread + 1.5 * v.radius;
  ctx.beginPath();
  for (const a of notchAngles(v.subdivision, v.amplitude)) {
    const sx = Math.sin(a);
    const cy = Math.cos(a);
    ctx.moveTo(v.pivotX + inner * sx, v.pivotY + inner * cy);
    ctx.lineTo(v.pivotX + outer * sx, v.pivotY + outer * cy);
  }
  ctx.strokeStyle = 'rgba(200, 215, 240, 0.28)';
  ctx.lineWidth = 1.5;
  ctx.stroke();
}
