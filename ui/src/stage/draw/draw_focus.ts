// The keyboard focus on the stage: a ring in the accent colour around the focused ball, over a
// dark halo so it stands out on any ball and on the backdrop alike.

import type { BallView } from './ball_view.ts';

export const FOCUS_RING_GAP = 7;
export const FOCUS_RING_COLOUR = '#5ad1a4';

export function drawFocusRing(ctx: CanvasRenderingContext2D, view: BallView | undefined): void {
  if (!view) return;
  const r = view.radius + FOCUS_RING_GAP;
  ctx.save();
  ctx.beginPath();
  ctx.arc(view.x, view.y, r, 0, Math.PI * 2);
  ctx.lineWidth = 6;
  ctx.strokeStyle = 'rgba(11, 13, 18, 0.85)';
  ctx.stroke();
  ctx.lineWidth = 2.5;
  ctx.strokeStyle = FOCUS_RING_COLOUR;
  ctx.stroke();
  ctx.restore();
}
