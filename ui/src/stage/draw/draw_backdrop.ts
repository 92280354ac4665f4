// The stage's dark backdrop and the delete zone shown while a ball is held.

import type { StageLayout } from '../scene/layout.ts';

export const LABEL_FONT = '600 14px ui-sans-serif, system-ui, sans-serif';

/** The whole stage, or only `part` of it: the gradient runs over the stage's height either way. */
export function drawBackdrop(
  ctx: CanvasRenderingContext2D,
  layout: StageLayout,
  part?: { left: number; top: number; right: number; bottom: number },
): void {
  const g = ctx.createLinearGradient(0, 0, 0, layout.height);
  g.addColorStop(0, '#12151d');
  g.addColorStop(1, '#080a0f');
  ctx.fillStyle = g;
  if (part) ctx.fillRect(part.left, part.top, part.right - part.left, part.bottom - part.top);
  else ctx.fillRect(0, 0, layout.width, layout.height);
}

export interface DeleteZoneBox {
  left: number;
  top: number;
  w: number;
  h: number;
}

export function deleteZoneBox(layout: StageLayout): DeleteZoneBox {
  const w = Math.min(240, 0.6 * layout.width);
  const h = layout.deleteMargin - 12;
  return { left: (layout.width - w) / 2, top: layout.height - 64 - layout.deleteMargin + 6, w, h };
}

export function drawDeleteZone(
  ctx: CanvasRenderingContext2D,
  layout: StageLayout,
  armed: boolean,
  label: string,
): void {
  const { left, top, w, h } = deleteZoneBox(layout);
  ctx.beginPath();
  ctx.roundRect(left, top, w, Math.max(0, h), 16);
  ctx.fillStyle = armed ? 'rgba(239, 91, 91, 0.3)' : 'rgba(120, 132, 156, 0.12)';
  ctx.fill();
  ctx.strokeStyle = armed ? 'rgba(239, 91, 91, 0.95)' : 'rgba(120, 132, 156, 0.4)';
  ctx.lineWidth = armed ? 2 : 1;
  ctx.stroke();
  ctx.font = LABEL_FONT;
  ctx.fillStyle = armed ? '#ffd0d0' : '#8a93a6';
  ctx.textAlign = 'center';
  ctx.textBaseline = 'middle';
  ctx.fillText(label, layout.width / 2, top + h / 2);
}
