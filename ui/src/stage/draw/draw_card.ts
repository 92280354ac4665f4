// The tempo/tone card beside a held ball (or beside every ball when always shown).

import type { BallView } from './ball_view.ts';
import type { StageLayout } from '../scene/layout.ts';

export const CARD_W = 168;
export const CARD_H = 72;
export const CARD_TITLE_FONT = '600 26px ui-sans-serif, system-ui, sans-serif';
export const CARD_LINE_FONT = '500 11px ui-sans-serif, system-ui, sans-serif';

/** Right of the ball, flipped to its left near the right edge, kept inside the stage. */
export function cardPosition(layout: StageLayout, v: BallView): { left: number; top: number } {
  let left = v.x + v.radius + 14;
  if (left + CARD_W > layout.width - 8) left = v.x - v.radius - 14 - CARD_W;
  left = Math.min(Math.max(left, 8), layout.width - 176);
  const top = Math.min(Math.max(v.y - 36, 8), layout.height - 80);
  return { left, top };
}

export function drawCard(ctx: CanvasRenderingContext2D, layout: StageLayout, v: BallView): void {
  const { left, top } = cardPosition(layout, v);
  ctx.beginPath();
  ctx.roundRect(left, top, CARD_W, CARD_H, 16);
  ctx.fillStyle = 'rgba(18, 22, 30, 0.92)';
  ctx.fill();
  ctx.strokeStyle = 'rgba(90, 100, 120, 0.5)';
  ctx.lineWidth = 1;
  ctx.stroke();
  ctx.textAlign = 'left';
  ctx.textBaseline = 'middle';
  ctx.font = CARD_TITLE_FONT;
  ctx.fillStyle = '#e8ecf4';
  ctx.fillText('\u2669', left + 16, top + 26);
  ctx.fillText(String(Math.round(v.bpm)), left + 42, top + 26);
  ctx.font = CARD_LINE_FONT;
  ctx.fillStyle = '#8a93a6';
  ctx.fillText(`${v.materialName} \u00b7 ${v.note}`, left + 16, top + 52);
}
