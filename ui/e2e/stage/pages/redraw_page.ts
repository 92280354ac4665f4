// Test page: one swinging scene drawn frame after frame on two canvases, one repainting only what
// changed and one repainting the whole stage, so a test can compare their pixels at any moment.

import type { BallView } from '../../../src/stage/ball_view.ts';
import { createRenderer, drawStage, type RendererState } from '../../../src/stage/draw_stage.ts';
import { makeLayout } from '../../../src/stage/layout.ts';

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
  /** Where the differing pixels lie: left, top, right, bottom. */
  box: number[];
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
    accent: Math.floor(g) % 4 === 0,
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

/** Counts the repainted area of the partial canvas's frame from its fills of the backdrop. */
function drawBoth(frame: SceneFrame): number {
  const dt = Math.min(0.05, Math.max(0.001, frame.t - lastT));
  lastT = frame.t;
  const views = Array.from({ length: frame.balls }, (_, i) => view(i, frame.t, frame, dt));
  let painted = 0;
  const fill = partialCtx.fillRect.bind(partialCtx);
  partialCtx.fillRect = (x, y, w, h) => {
    if (painted === 0) painted = (w * h) / (W * H);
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
  return painted;
}

function compare(t: number, share: number): Comparison {
  const a = partialCtx.getImageData(0, 0, W, H).data;
  const b = wholeCtx.getImageData(0, 0, W, H).data;
  let differing = 0;
  let maxDelta = 0;
  let box = [W, H, 0, 0];
  for (let p = 0; p < a.length; p += 4) {
    const d = Math.max(
      Math.abs(a[p]! - b[p]!),
      Math.abs(a[p + 1]! - b[p + 1]!),
      Math.abs(a[p + 2]! - b[p + 2]!),
    );
    if (d > 0) {
      if (d > 4 && (window as any).__spots.length < 40)
        (window as any).__spots.push([(p / 4) % W, Math.floor(p / 4 / W), d]);
      differing++;
      const px = (p / 4) % W;
      const py = Math.floor(p / 4 / W);
      box = [Math.min(box[0], px), Math.min(box[1], py), Math.max(box[2], px), Math.max(box[3], py)];
    }
    if (d > maxDelta) maxDelta = d;
  }
  return { t, differing, maxDelta, share, box };
}

/** Draws every frame in order and compares the two pictures after each frame listed in `check`. */
function run(frames: SceneFrame[], check: number[]): Comparison[] {
  partial = createRenderer(true);
  whole = createRenderer(false);
  lastT = frames[0]?.t ?? 0;
  const out: Comparison[] = [];
  frames.forEach((frame, k) => {
    const share = drawBoth(frame);
    if (check.includes(k)) out.push(compare(frame.t, share));
  });
  return out;
}

(window as any).__spots = [];
(window as any).__redraw = { ready: true, run };
