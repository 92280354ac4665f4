// The thread from pivot to ball, and the torn thread of a ball about to be deleted: shortened,
// hanging loose from the pivot and swaying more the faster the ball moves.

import type { BallView } from './ball_view.ts';

const THREAD = '#39414f';
const PIVOT_DOT = 'rgba(90, 209, 164, 0.35)';

function drawPivotDot(ctx: CanvasRenderingContext2D, v: BallView): void {
  ctx.beginPath();
  ctx.arc(v.pivotX, v.pivotY, 3, 0, 2 * Math.PI);
  ctx.fillStyle = PIVOT_DOT;
  ctx.fill();
}

export function drawThread(ctx: CanvasRenderingContext2D, v: BallView): void {
  drawPivotDot(ctx, v);
  const mx = (v.pivotX + v.x) / 2;
  const my = (v.pivotY + v.y) / 2;
  ctx.beginPath();
  ctx.moveTo(v.pivotX, v.pivotY);
  ctx.quadraticCurveTo(mx + 0.06 * (v.x - v.pivotX), my + 2.2, v.x, v.y);
  ctx.strokeStyle = THREAD;
  ctx.lineWidth = 1.5;
  ctx.stroke();
}

function frac(v: number): number {
  return v - Math.floor(v);
}

/** A fixed pseudo-random value in [-1, 1) per ball seed and k. */
export function tearNoise(n: number, k: number): number {
  return 2 * frac(Math.sin(0.731 * n + 78.233 * k) * 43758.5453) - 1;
}

export function drawTornThread(ctx: CanvasRenderingContext2D, v: BallView, animTime: number): void {
  const n = v.seq * 977 + 13;
  const h = (k: number) => tearNoise(n, k);
  const speed = Math.min(Math.hypot(v.vx, v.vy), 900);
  const vel = Number.isFinite(speed) ? speed : 0;
  const sway =
    Math.sin(2.6 * animTime + 0.11 * n) * (5 + 0.02 * vel) +
    Math.sin(6.9 * animTime + 0.23 * n) * (2.5 + 0.012 * vel);
  const tear = v.tear;
  const L = v.thread * (1 - 0.55 * tear) * (0.94 + 0.06 * (0.5 * h(2) + 0.5));
  const ex = v.pivotX + sway * (0.45 + 0.55 * tear) + 0.14 * L * h(1);
  const ey = v.pivotY + L * (0.93 + 0.05 * h(3));
  const jitter = 0.06 * L * h(9);
  const xs = [v.pivotX];
  const ys = [v.pivotY];
  for (let i = 1; i <= 7; i++) {
    const f = i / 7;
    const sag = 0.24 * L * Math.sin(f * Math.PI) * (0.4 + 0.6 * tear);
    const wiggle = Math.sin(5.3 * animTime + 0.37 * n + 2.4 * i) * 0.02 * L * (0.5 + vel / 900);
    const kink = 0.11 * L * h(i + 4) * Math.sin(f * Math.PI);
    xs.push(v.pivotX + (ex - v.pivotX) * f + kink + wiggle + (i === 7 ? jitter : 0));
    ys.push(v.pivotY + (ey - v.pivotY) * f ** 1.06 + sag);
  }
  ctx.beginPath();
  ctx.moveTo(xs[0]!, ys[0]!);
  for (let i = 1; i <= 6; i++) {
    ctx.quadraticCurveTo(xs[i]!, ys[i]!, (xs[i]! + xs[i + 1]!) / 2, (ys[i]! + ys[i + 1]!) / 2);
  }
  ctx.lineTo(xs[7]!, ys[7]!);
  ctx.strokeStyle = THREAD;
  ctx.lineWidth = 1.5;
  ctx.stroke();
  ctx.beginPath();
  ctx.arc(xs[7]!, ys[7]!, 1.8, 0, 2 * Math.PI);
  ctx.fillStyle = THREAD;
  ctx.fill();
  drawPivotDot(ctx, v);
}
