// What lies between the master gain and the device. Until the limiter's worklet is ready, and
// for good where worklets are missing, the soft ceiling keeps every sample under full scale;
// once the limiter is ready it takes the soft ceiling's place, so nothing under its ceiling is
// ever altered, only delayed by its look-ahead.

import { createLimiterNode, limiterDelay } from './limiter_worklet.ts';
import { SOFT_RANGE, softCeilingCurve } from './soft_ceiling.ts';

export interface MasterBus {
  /** True once the limiter is in place, false where the soft ceiling stays. Never rejects. */
  readonly ready: Promise<boolean>;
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
    return { ready: Promise.resolve(false) };
  }
  const soft = softCeilingStage(ctx);
  soft.output.connect(ctx.destination);
  master.connect(soft.input);
  delays.set(ctx, 0);
  if (options.limiter === false) return { ready: Promise.resolve(false) };
  const ready = createLimiterNode(ctx).then((limiter) => {
    if (!limiter) return false;
    // Both in one task: the graph changes between two render quanta, never within one.
    limiter.connect(ctx.destination);
    master.connect(limiter);
    master.disconnect(soft.input);
    soft.output.disconnect();
    delays.set(ctx, limiterDelay(ctx.sampleRate));
    return true;
  });
  return { ready };
}
