// Test page: one swinging scene drawn frame after frame on two canvases, one repainting only what
// changed and one repainting the whole stage, so a test can compare their pixels at any moment.

import type { BallView } from '../../../src/stage/draw/ball_view.ts';
import { createRenderer, drawStage, type RendererState } from '../../../src/stage/draw/draw_stage.ts';
import { drawThread } from '../../../src/stage/draw/draw_thread.ts';
import { drawToneArcs } from '../../../src/stage/draw/draw_tones.ts';
import { makeLayout } from '../../../src/stage/scene/layout.ts';

export interface SceneFrame {
  /** Seconds since the swing began. */
  t: number;
  balls: number;
  /** Seq of the ball with the keyboard focus, if any. */
  focusedSeq?: number | null;
  /** Seqs of balls showing their tempo card. */
  cards?: number[];
}

export interface Comparison {
  t: number;
  differing: number;
  maxDelta: number;
  /** Share of the stage the partial renderer repainted in this frame (1 for the whole). */
  share: number;
  /** Differing pixels that lie on no tone arc or thread. */
  offCurves: number;
}

const W = 1280;
const H = 800;
const layout = makeLayout(W, H, 28);
const NAMES = ['Wood', 'Bell', 'Glass', 'Triangle'];

/** Ball i of the scene at time t: a pendulum of its own length, amplitude and tempo. */
function view(i: number, t: number, frame: SceneFrame, dt: number): BallView {
  const pivotX = 110 + i * 96;
  const thread = 180 + (i % 4) * 55;
  const amp = 0.12 + 0.05 * (i % 3);
  const beat = 0.5 + 0.13 * i;
  const angleAt = (s: number) => amp * Math.cos((Math.PI * s) / beat);
  const a = angleAt(t);
  const x = pivotX + thread * Math.sin(a);
  const y = layout.pivotY + thread * Math.cos(a);
  const before = angleAt(t - dt);
  const g = t / beat;
  const f = g - Math.floor(g);
  const card = frame.cards?.includes(i) ?? false;
  return {
    x,
    y,
    radius: layout.ballRadius,
    pivotX,
    pivotY: layout.pivotY,
    thread,
    notation: card,
    bpm: 60 / beat,
    pulse: Math.exp(-7 * Math.min(f, 1 - f)),
    accent: Math.floor(g) % 4 === 0 ? 1 : Math.floor(g) % 4 === 2 ? 0.5 : 0,
    // Every third ball subdivides in three: notches on its arc, a glow as it passes them.
    glow: i % 3 === 0 ? Math.max(0, 1 - Math.abs(3 * g - Math.round(3 * g)) * 4) : 0,
    subdivision: i % 3 === 0 ? 3 : 1,
    amplitude: amp,
    deleting: false,
    tear: 0,
    material: i % 12,
    note: `C${2 + (i % 4)}`,
    materialName: NAMES[i % 4]!,
    seq: i,
    vx: (x - (pivotX + thread * Math.sin(before))) / dt,
    vy: 0,
    toneIndex: (i * 5) % 26,
    showTones: card,
  };
}

function canvas(): CanvasRenderingContext2D {
  const c = document.createElement('canvas');
  c.width = W;
  c.height = H;
  document.body.append(c);
  return c.getContext('2d', { alpha: false })!;
}

const partialCtx = canvas();
const wholeCtx = canvas();
let partial: RendererState = createRenderer(true);
let whole: RendererState = createRenderer(false);
let lastT = 0;
let lastViews: BallView[] = [];
/** The box the partial renderer repainted in the last frame (its backdrop fill), null if none. */
let painted: { left: number; top: number; right: number; bottom: number } | null = null;

/** Counts the repainted area of the partial canvas's frame from its fills of the backdrop. */
function drawBoth(frame: SceneFrame): void {
  const dt = Math.min(0.05, Math.max(0.001, frame.t - lastT));
  lastT = frame.t;
  const views = Array.from({ length: frame.balls }, (_, i) => view(i, frame.t, frame, dt));
  lastViews = views;
  painted = null;
  const fill = partialCtx.fillRect.bind(partialCtx);
  partialCtx.fillRect = (x, y, w, h) => {
    painted ??= { left: x, top: y, right: x + w, bottom: y + h };
    fill(x, y, w, h);
  };
  for (const [ctx, renderer] of [
    [partialCtx, partial],
    [wholeCtx, whole],
  ] as const) {
    drawStage(ctx, renderer, {
      layout,
      views: views.map((v) => ({ ...v })),
      someDragged: false,
      someArmed: false,
      dt,
      trashLabel: 'Delete',
      focusedSeq: frame.focusedSeq ?? null,
    });
  }
  partialCtx.fillRect = fill;
}

const maskCtx = canvas();

/**
 * The pixels on and beside the long thin curves of the frame (tone arcs and threads): where a
 * repainted box's clip cuts such a curve its pieces antialias a few levels apart from the uncut
 * curve's, and such a pixel keeps that until the curve moves.
 */
function curvePixels(): Uint8Array {
  maskCtx.fillStyle = '#000';
  maskCtx.fillRect(0, 0, W, H);
  for (const v of lastViews) {
    drawToneArcs(maskCtx, layout, v);
    drawThread(maskCtx, v);
  }
  const data = maskCtx.getImageData(0, 0, W, H).data;
  const on = new Uint8Array(W * H);
  for (let y = 0; y < H; y++) {
    for (let x = 0; x < W; x++) {
      const p = 4 * (y * W + x);
      if (data[p]! + data[p + 1]! + data[p + 2]! === 0) continue;
      for (let dy = -1; dy <= 1; dy++) {
        for (let dx = -1; dx <= 1; dx++) {
          const yy = y + dy;
          const xx = x + dx;
          if (yy >= 0 && yy < H && xx >= 0 && xx < W) on[yy * W + xx] = 1;
        }
      }
    }
  }
  return on;
}

function compare(t: number): Comparison {
  const box = painted ?? { left: 0, top: 0, right: 0, bottom: 0 };
  const share = ((box.right - box.left) * (box.bottom - box.top)) / (W * H);
  const a = partialCtx.getImageData(0, 0, W, H).data;
  const b = wholeCtx.getImageData(0, 0, W, H).data;
  const curves = curvePixels();
  let differing = 0;
  let maxDelta = 0;
  let offCurves = 0;
  for (let p = 0; p < a.length; p += 4) {
    const d = Math.max(
      Math.abs(a[p]! - b[p]!),
      Math.abs(a[p + 1]! - b[p + 1]!),
      Math.abs(a[p + 2]! - b[p + 2]!),
    );
    if (d === 0) continue;
    differing++;
    if (!curves[p / 4]) offCurves++;
    if (d > maxDelta) maxDelta = d;
  }
  return { t, differing, maxDelta, share, offCurves };
}

/** Draws every frame in order and compares the two pictures after each frame listed in `check`. */
function run(frames: SceneFrame[], check: number[]): Comparison[] {
  partial = createRenderer(true);
  whole = createRenderer(false);
  lastT = frames[0]?.t ?? 0;
  const out: Comparison[] = [];
  frames.forEach((frame, k) => {
    drawBoth(frame);
    if (check.includes(k)) out.push(compare(frame.t));
  });
  return out;
}

(window as any).__redraw = { ready: true, run };
