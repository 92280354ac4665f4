// The limiter as an audio worklet. The host serves only the page's fixed assets, so the
// worklet's module is made from text inside the page's own script and loaded from a Blob URL.

import { createLimiterKernel, type LimiterSettings } from './limiter_kernel.ts';

/** The loudest sample that leaves the master: 1 dB under full scale, room for the device's resampler. */
export const LIMITER_CEILING = 10 ** (-1 / 20);
/** Long enough for the gain to fall without a click; it is also the delay the picture must add. */
const LOOK_AHEAD_SECONDS = 0.003;
/** A reduction is held this long, so a low note's next crest does not pump the gain. */
const HOLD_SECONDS = 0.01;
/** Time constant of the recovery: back within 0.05 dB 100 ms after the last peak. */
const RELEASE_SECONDS = 0.015;

const PROCESSOR = 'pendalo-master-limiter';

export function limiterSettings(sampleRate: number, channels = 2): LimiterSettings {
  const look = Math.max(1, Math.round(LOOK_AHEAD_SECONDS * sampleRate));
  return {
    ceiling: LIMITER_CEILING,
    lookAhead: look,
    hold: Math.max(look, Math.round(HOLD_SECONDS * sampleRate)),
    release: Math.exp(-1 / (RELEASE_SECONDS * sampleRate)),
    channels,
  };
}

/** Seconds by which the limiter delays everything it passes. */
export function limiterDelay(sampleRate: number): number {
  return (limiterSettings(sampleRate).lookAhead - 1) / sampleRate;
}

/** The worklet module's text: the kernel's own source, wrapped in a processor. */
export function limiterModuleSource(): string {
  return `const createLimiterKernel = (${createLimiterKernel.toString()});
class MasterLimiter extends AudioWorkletProcessor {
  constructor(options) {
    super();
    this.kernel = createLimiterKernel(options.processorOptions);
  }
  process(inputs, outputs) {
    this.kernel.process(inputs[0] || [], outputs[0]);
    return true;
  }
}
registerProcessor(${JSON.stringify(PROCESSOR)}, MasterLimiter);
`;
}

let moduleUrl: string | undefined;

/**
 * A limiter node on `ctx`, or null where audio worklets are missing or refuse the module: the
 * caller keeps its fallback then. Never rejects.
 */
export async function createLimiterNode(ctx: BaseAudioContext): Promise<AudioWorkletNode | null> {
  try {
    if (typeof AudioWorkletNode === 'undefined' || !ctx.audioWorklet) return null;
    moduleUrl ??= URL.createObjectURL(new Blob([limiterModuleSource()], { type: 'text/javascript' }));
    await ctx.audioWorklet.addModule(moduleUrl);
    const channels = 2;
    return new AudioWorkletNode(ctx, PROCESSOR, {
      numberOfInputs: 1,
      numberOfOutputs: 1,
      outputChannelCount: [channels],
      channelCount: channels,
      channelCountMode: 'explicit',
      channelInterpretation: 'speakers',
      processorOptions: limiterSettings(ctx.sampleRate, channels),
    });
  } catch {
    return null;
  }
}
