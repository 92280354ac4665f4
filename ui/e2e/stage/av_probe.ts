// Injected into the real page: records the engine's output after its master and, every frame,
// where the stage drew its first ball at which scene-clock time. From the two it finds the
// drawn turning points and the recorded onsets, on the one audio clock.

import { firstOnset, tapOutput, type AudioTap } from '../harness/audio_tap.ts';

interface Seam {
  page: {
    stage: {
      engine: { ctx: AudioContext; master: AudioNode; now(): number; resume(): Promise<void> };
      scene: { lastX: number }[];
    };
  };
}

const seam = (window as unknown as { __pendalo: Seam }).__pendalo;
const engine = seam.page.stage.engine;
let tap: AudioTap | undefined;
const frames: number[][] = [];
let sampling = false;

// The clock reading the stage drew its last frame with: the audio clock moves on while a frame
// is drawn, so reading it again afterwards would place the picture late.
let lastReading = Number.NaN;
const readClock = engine.now.bind(engine);
engine.now = () => (lastReading = readClock());

// Sampled as each frame paints its backdrop: by then the stage has read the clock for the frame
// and placed the ball, and nothing else can run in between. (The stage's loop sleeps while
// nothing moves and re-registers when woken, so an animation-frame callback of ours could run
// before or after it within a frame.)
function sample(): void {
  if (!sampling) return;
  const ball = seam.page.stage.scene[0];
  if (ball) frames.push([lastReading, ball.lastX]);
}
const stageCanvas = document.getElementById('stage') as HTMLCanvasElement;
const fillRect = CanvasRenderingContext2D.prototype.fillRect;
CanvasRenderingContext2D.prototype.fillRect = function (this: CanvasRenderingContext2D, ...args) {
  if (this.canvas === stageCanvas) sample();
  return fillRect.apply(this, args);
};

/** Vertex time of the parabola through three samples. */
function vertex(p: number[], q: number[], r: number[]): number {
  const [t0, x0] = p as [number, number];
  const [t1, x1] = q as [number, number];
  const [t2, x2] = r as [number, number];
  const d = (t0 - t1) * (t0 - t2) * (t1 - t2);
  const a = (t2 * (x1 - x0) + t1 * (x0 - x2) + t0 * (x2 - x1)) / d;
  const b = (t2 * t2 * (x0 - x1) + t1 * t1 * (x2 - x0) + t0 * t0 * (x1 - x2)) / d;
  return -b / (2 * a);
}

/** Times at which the drawn x turned, from frames at distinct clock readings. */
function turningPoints(): number[] {
  const distinct = frames.filter((f, i) => i === 0 || f[0]! > frames[i - 1]![0]!);
  const out: number[] = [];
  for (let i = 1; i + 1 < distinct.length; i++) {
    const [a, b, c] = [distinct[i - 1]!, distinct[i]!, distinct[i + 1]!];
    const dx0 = b[1]! - a[1]!;
    const dx1 = c[1]! - b[1]!;
    // A turn between moving samples; a ball still at its release point has no turn yet.
    if (dx0 * dx1 < 0 && Math.abs(dx0) + Math.abs(dx1) > 0.01) out.push(vertex(a, b, c));
  }
  return out;
}

const probe = {
  async start(): Promise<void> {
    await engine.resume();
    tap = await tapOutput(engine.ctx, engine.master);
    sampling = true;
  },
  /** For every drawn turning point, the nearest recorded onset within 60 ms (seconds, or null). */
  async measure(
    threshold = 0.004,
  ): Promise<{ turns: number[]; offsets: (number | null)[]; onsetTimes: number[] }> {
    sampling = false;
    const { startFrame, sampleRate, samples } = await tap!.read();
    const turns = turningPoints();
    const recordedUntil = (startFrame + samples.length) / sampleRate;
    const inside = turns.filter((t) => t > startFrame / sampleRate + 0.1 && t < recordedUntil - 0.1);
    const onsetTimes: number[] = [];
    const offsets = inside.map((t) => {
      const at = t * sampleRate - startFrame;
      const k = firstOnset(
        samples,
        Math.floor(at - 0.06 * sampleRate),
        Math.ceil(at + 0.06 * sampleRate),
        threshold,
      );
      if (k < 0) return null;
      const onset = (k + startFrame) / sampleRate;
      onsetTimes.push(onset);
      return onset - t;
    });
    return { turns: inside, offsets, onsetTimes };
  },
  /** Onset times (seconds on the audio clock) anywhere in [from, to). */
  async onsetsBetween(from: number, to: number, threshold = 0.004): Promise<number[]> {
    const { startFrame, sampleRate, samples } = await tap!.read();
    const found: number[] = [];
    let k = Math.max(0, Math.floor(from * sampleRate - startFrame));
    const end = Math.min(samples.length, Math.ceil(to * sampleRate - startFrame));
    for (;;) {
      k = firstOnset(samples, k, end, threshold);
      if (k < 0) break;
      found.push((k + startFrame) / sampleRate);
      k += Math.round(0.05 * sampleRate);
    }
    return found;
  },
};

export type AvProbe = typeof probe;
(window as unknown as { __avProbe: AvProbe }).__avProbe = probe;
