// What lies between the master gain and the device. Until the limiter's worklet is ready, and
// for good where worklets are missing, the soft ceiling keeps every sample under full scale;
// once the limiter is ready it takes the soft ceiling's place, so nothing under its ceiling is
// ever altered, only delayed by its look-ahead.

import { createLimiterNode, limiterDelay } from './limiter_worklet.ts';
import { SOFT_RANGE, softCeilingCurve } from './soft_ceiling.ts';

export interface MasterBus {
  /** True once the limiter is in place, false where the soft ceiling stays. Never rejects. */
  readonly ready: Promise<boolean>;
  /**
   * Feeds what goes to the device, on the same clock, into input `input` of `node` as well (the
   * listener's reference of the program's own sound); it follows the limiter when that takes
   * over. Returns the disconnection.
   */
  tap(node: AudioNode, input: number): () => void;
}

/** The bus's last stage, and the nodes fed from it beside the destination. */
class BusTaps {
  private readonly taps = new Set<{ node: AudioNode; input: number }>();
  constructor(private last: AudioNode) {}

  add(node: AudioNode, input: number): () => void {
    const tap = { node, input };
    this.taps.add(tap);
    this.last.connect(node, 0, input);
    return () => {
      if (!this.taps.delete(tap)) return;
      try {
        this.last.disconnect(node, 0, input);
      } catch {
        // Already gone with its node.
      }
    };
  }

  /** The stage that now reaches the device; the old one was disconnected as a whole. */
  moveTo(last: AudioNode): void {
    this.last = last;
    for (const tap of this.taps) last.connect(tap.node, 0, tap.input);
  }
}

export interface MasterBusOptions {
  /** False keeps the soft ceiling, as where audio worklets are missing. */
  limiter?: boolean;
  /** The master straight to the destination, neither limited nor softened: an export limits a
   *  long track afterwards with the limiter's own kernel, one run across every chunk's seam. */
  direct?: boolean;
}

/** Seconds of delay the bus adds, per context; the picture adds it to stay on the heard clock. */
const delays = new WeakMap<BaseAudioContext, number>();

/**
 * Seconds by which the master's output reaches the device later than the audio clock says: the
 * limiter's look-ahead once it is in place, else 0. The stage draws at the clock minus this.
 */
export function masterLatency(ctx: BaseAudioContext): number {
  return delays.get(ctx) ?? 0;
}

function softCeilingStage(ctx: BaseAudioContext): { input: AudioNode; output: AudioNode } {
  const scale = ctx.createGain();
  scale.gain.value = 1 / SOFT_RANGE;
  const shaper = ctx.createWaveShaper();
  shaper.curve = softCeilingCurve();
  scale.connect(shaper);
  return { input: scale, output: shaper };
}

/** Connects `master` to its context's output through the soft ceiling, then the limiter. */
export function connectMaster(master: AudioNode, options: MasterBusOptions = {}): MasterBus {
  const ctx = master.context;
  if (options.direct) {
    master.connect(ctx.destination);
    delays.set(ctx, 0);
    const taps = new BusTaps(master);
    return { ready: Promise.resolve(false), tap: (node, input) => taps.add(node, input) };
  }
  const soft = softCeilingStage(ctx);
  soft.output.connect(ctx.destination);
  master.connect(soft.input);
  delays.set(ctx, 0);
  const taps = new BusTaps(soft.output);
  const tap = (node: AudioNode, input: number) => taps.add(node, input);
  if (options.limiter === false) return { ready: Promise.resolve(false), tap };
  const ready = createLimiterNode(ctx).then((limiter) => {
    if (!limiter) return false;
    // Both in one task: the graph changes between two render quanta, never within one.
    limiter.connect(ctx.destination);
    master.connect(limiter);
    master.disconnect(soft.input);
    soft.output.disconnect();
    taps.moveTo(limiter);
    delays.set(ctx, limiterDelay(ctx.sampleRate));
    return true;
  });
  return { ready, tap };
}
