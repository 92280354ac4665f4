// The tone arcs under a pivot: every tone's circle while the ball shows its tones, and the
// ball's own tone always, with its name.

import { TONE_MAX, toneToLength } from '../../sound/pitch_grid.ts';
import type { BallView } from './ball_view.ts';
import type { StageLayout } from '../scene/layout.ts';

export const TONE_FONT = '500 10px ui-monospace, SFMono-Regular, Menlo, monospace';
const LABEL_ANGLE = 0.36 * Math.PI;

function strokeArc(ctx: CanvasRenderingContext2D, x: number, y: number, r: number): void {
  ctx.beginPath();
  ctx.arc(x, y, r, 0, Math.PI);
  ctx.stroke();
}

export function drawToneArcs(ctx: CanvasRenderingContext2D, layout: StageLayout, v: BallView): void {
  const { minLength, maxLength } = layout;
  if (v.showTones) {
    ctx.strokeStyle = 'rgba(138, 148, 170, 0.09)';
    ctx.lineWidth = 1;
    for (let k = 0; k <= TONE_MAX; k++) {
      if (k !== v.toneIndex) strokeArc(ctx, v.pivotX, v.pivotY, toneToLength(k, minLength, maxLength));
    }
  }
  const r = toneToLength(v.toneIndex, minLength, maxLength);
  ctx.strokeStyle = v.showTones ? 'rgba(154, 164, 184, 0.5)' : 'rgba(138, 148, 170, 0.16)';
  ctx.lineWidth = v.showTones ? 1.5 : 1;
  strokeArc(ctx, v.pivotX, v.pivotY, r);
  const lx = v.pivotX + r * Math.cos(LABEL_ANGLE);
  const ly = v.pivotY + r * Math.sin(LABEL_ANGLE);
  if (ly >= 12 && lx <= layout.width - 30) {
    ctx.font = TONE_FONT;
    ctx.fillStyle = v.showTones ? 'rgba(205, 213, 226, 0.85)' : 'rgba(138, 148, 170, 0.6)';
    ctx.textAlign = 'center';
    ctx.textBaseline = 'middle';
    ctx.fillText(v.note, lx, ly);
  }
}
