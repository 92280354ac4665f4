// Injected into the real page: records the engine's output after its master and, every frame,
// where the stage drew its first ball at which picture time. From the two it finds the
// drawn turning points and the recorded onsets, on the one audio clock.

import { firstOnset, tapOutput, type AudioTap } from '../harness/audio_tap.ts';

interface Seam {
  page: {
    stage: {
      engine: {
        ctx: AudioContext;
        master: AudioNode;
        now(): number;
        resume(): Promise<void>;
        masterDelay(): number;
      };
      scene: { lastX: number }[];
    };
    loop: { picture?: { time: number; heard: { time: number } | null } };
    tick(nowMs: number): void;
  };
}

const seam = (window as unknown as { __pendalo: Seam }).__pendalo;
const engine = seam.page.stage.engine;
let tap: AudioTap | undefined;
const frames: number[][] = [];
let sampling = false;

// Sampled as each frame paints its backdrop: by then the stage has advanced its picture clock
// for the frame and placed the ball, and nothing else can run in between. (The stage's loop
// sleeps while nothing moves and re-registers when woken, so an animation-frame callback of ours
// could run before or after it within a frame.) Each sample is the frame's heard-clock time and
// the drawn x. The tap records before the limiter, whose look-ahead delays what is heard, so the
// heard time is taken back by that delay to compare with the tapped onsets on one clock.
function heardNow(): number | null {
  const heard = seam.page.loop.picture?.heard;
  return heard ? heard.time - engine.masterDelay() : null;
}
function sample(): void {
  if (!sampling) return;
  const ball = seam.page.stage.scene[0];
  const at = heardNow();
  if (ball && at !== null) frames.push([at, ball.lastX]);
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

/** A swing's turn is its extreme for a while around it; a wobble of a stalled clock is not. */
function extremeAround(frames: number[][], i: number, isMax: boolean): boolean {
  const [t, x] = frames[i] as [number, number];
  for (const [tj, xj] of frames as [number, number][]) {
    if (Math.abs(tj - t) <= 0.03 && (isMax ? xj > x : xj < x)) return false;
  }
  return true;
}

/** Times at which the drawn x turned, from frames at distinct clock readings. */
function turningPoints(): number[] {
  frames.sort((a, b) => a[0]! - b[0]!);
  const distinct = frames.filter((f, i) => i === 0 || f[0]! > frames[i - 1]![0]!);
  const out: number[] = [];
  for (let i = 1; i + 1 < distinct.length; i++) {
    const [a, b, c] = [distinct[i - 1]!, distinct[i]!, distinct[i + 1]!];
    // Frames far apart (a stalled page) put no parabola through a turn.
    if (c[0]! - a[0]! > 0.1) continue;
    const dx0 = b[1]! - a[1]!;
    const dx1 = c[1]! - b[1]!;
    // A turn between moving samples; a ball still at its release point has no turn yet.
    if (dx0 * dx1 < 0 && Math.abs(dx0) + Math.abs(dx1) > 0.01 && extremeAround(distinct, i, dx0 > 0)) {
      out.push(vertex(a, b, c));
    }
  }
  return out;
}

const probe = {
  /** `dense`: besides the display's frames, draw one every 4 ms, so a busy machine still gives
   *  frames close enough around every turn. */
  async start(dense = false): Promise<void> {
    await engine.resume();
    tap = await tapOutput(engine.ctx, engine.master);
    sampling = true;
    if (dense) {
      const timer = setInterval(() => {
        if (!sampling) return clearInterval(timer);
        seam.page.tick(performance.now());
      }, 4);
    }
  },
  /** For every drawn turning point, the first recorded onset within `within` s of it (seconds, or null). */
  async measure(
    threshold = 0.004,
    within = 0.06,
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
        Math.floor(at - within * sampleRate),
        Math.ceil(at + within * sampleRate),
        threshold,
      );
      if (k < 0) return null;
      const onset = (k + startFrame) / sampleRate;
      onsetTimes.push(onset);
      return onset - t;
    });
    return { turns: inside, offsets, onsetTimes };
  },
  /** Largest sample in the `seconds` after `at` (audio clock). */
  async peakAfter(at: number, seconds: number): Promise<number> {
    const { startFrame, sampleRate, samples } = await tap!.read();
    const from = Math.floor(at * sampleRate - startFrame);
    let peak = 0;
    for (let k = Math.max(0, from); k < Math.min(samples.length, from + seconds * sampleRate); k++)
      peak = Math.max(peak, Math.abs(samples[k]!));
    return peak;
  },
  /** Onset times (seconds on the audio clock) anywhere in [from, to). */
  async onsetsBetween(from: number, to: number, threshold = 0.004, gap = 0.05): Promise<number[]> {
    const { startFrame, sampleRate, samples } = await tap!.read();
    const found: number[] = [];
    let k = Math.max(0, Math.floor(from * sampleRate - startFrame));
    const end = Math.min(samples.length, Math.ceil(to * sampleRate - startFrame));
    for (;;) {
      k = firstOnset(samples, k, end, threshold);
      if (k < 0) break;
      found.push((k + startFrame) / sampleRate);
      k += Math.round(gap * sampleRate);
    }
    return found;
  },
};

export type AvProbe = typeof probe;
(window as unknown as { __avProbe: AvProbe }).__avProbe = probe;
