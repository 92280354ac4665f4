// The listening worklet: the microphone on its first input, the program's own output on its
// second (the same frames, on the same audio clock), the core's onset detector run on every
// render quantum, and the onsets posted to the main thread. Like the limiter, its module is made
// from text inside the page's own script; the core module's bytes come in its options and are
// compiled on the audio thread, where a synchronous compile holds up nothing the player sees.

import { createListenKernel, type RawOnset } from './listen_kernel.ts';

const PROCESSOR = 'pendalo-listen';

/** What the worklet posts: the onsets a quantum completed, or why it cannot listen. */
export type ListenMessage = { onsets: RawOnset[] } | { failed: string };

export function listenModuleSource(): string {
  return `const createListenKernel = (${createListenKernel.toString()});
class Listen extends AudioWorkletProcessor {
  constructor(options) {
    super();
    const quantum = 128;
    this.silence = new Float32Array(quantum);
    try {
      const imports = { env: { core_throw() { throw new Error('the onset detector refused a call'); } } };
      const instance = new WebAssembly.Instance(new WebAssembly.Module(options.processorOptions.module), imports);
      this.kernel = createListenKernel(instance.exports, sampleRate);
    } catch (error) {
      this.kernel = null;
      this.port.postMessage({ failed: String(error) });
    }
    this.port.onmessage = (event) => {
      if (event.data === 'close' && this.kernel) { this.kernel.close(); this.kernel = null; }
    };
  }
  process(inputs) {
    if (!this.kernel) return false;
    const microphone = (inputs[0] && inputs[0][0]) || this.silence;
    const own = (inputs[1] && inputs[1][0]) || this.silence;
    try {
      const onsets = this.kernel.process(currentFrame, microphone, own);
      if (onsets.length > 0) this.port.postMessage({ onsets });
    } catch (error) {
      this.kernel = null;
      this.port.postMessage({ failed: String(error) });
      return false;
    }
    return true;
  }
}
registerProcessor(${JSON.stringify(PROCESSOR)}, Listen);
`;
}

const moduleUrls = new WeakMap<BaseAudioContext, string>();

/**
 * A listening node on `ctx` running the core module `module` (its bytes): input 0 takes the
 * microphone, input 1 the program's own output. Null where audio worklets are missing or refuse
 * the module. Never rejects.
 */
export async function createListenNode(
  ctx: BaseAudioContext,
  module: ArrayBuffer,
): Promise<AudioWorkletNode | null> {
  try {
    if (typeof AudioWorkletNode === 'undefined' || !ctx.audioWorklet) return null;
    let url = moduleUrls.get(ctx);
    if (url === undefined) {
      url = URL.createObjectURL(new Blob([listenModuleSource()], { type: 'text/javascript' }));
      await ctx.audioWorklet.addModule(url);
      moduleUrls.set(ctx, url);
    }
    return new AudioWorkletNode(ctx, PROCESSOR, {
      numberOfInputs: 2,
      numberOfOutputs: 1,
      outputChannelCount: [1],
      channelCount: 1,
      channelCountMode: 'explicit',
      channelInterpretation: 'speakers',
      processorOptions: { module },
    });
  } catch {
    return null;
  }
}
