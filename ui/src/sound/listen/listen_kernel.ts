// What the listening worklet does with each render quantum, apart from the worklet itself so
// that Node can run it on the real core module. It must stay self-contained (no imports, no
// names from outside): the worklet's module is made from this function's own text.

/** The core's onset exports the kernel calls; a type only, so the kernel's text imports nothing. */
import type { OnsetExports } from '../../core/onset_exports.ts';

export type { OnsetExports };

/** An attack the microphone heard, on the audio-context clock, round trip not yet taken off. */
export interface RawOnset {
  readonly time: number;
  readonly strength: number;
}

export interface ListenKernel {
  /**
   * One block heard at context frame `frame`, with the program's own output over the same
   * frames beside it. Returns the onsets the block completed, oldest first.
   */
  process(frame: number, microphone: Float32Array, ownOutput: Float32Array): RawOnset[];
  /** Frees the detector; the kernel hears nothing more. */
  close(): void;
}

/** Past this the clock jumped too far to fill with silence: detection starts over from here. */
export const LISTEN_MAX_GAP_SECONDS = 1;

export function createListenKernel(core: OnsetExports, sampleRate: number): ListenKernel {
  let handle = core.wasmonset_new(sampleRate);
  const block = core.wasmonset_block_size();
  // The frame the detector's first sample was heard at, and the samples fed since.
  let origin = -1;
  let fed = 0;

  // The program's own sound is taken out of the microphone's block here, with its own output
  // over the same frames at hand; until that removal exists the block passes as it came.
  const ownSoundRemoved = (microphone: Float32Array, _ownOutput: Float32Array): Float32Array => microphone;

  const feed = (samples: Float32Array | null, count: number, found: RawOnset[]): void => {
    let done = 0;
    while (done < count) {
      const n = Math.min(block, count - done);
      // The memory can grow between calls; a view made before then would be detached.
      const input = new Float32Array(core.memory.buffer, core.wasmonset_samples(handle), block);
      if (samples) input.set(samples.subarray(done, done + n));
      else input.fill(0, 0, n);
      const onsets = core.wasmonset_feed(handle, n);
      if (onsets > 0) {
        const out = new Float64Array(core.memory.buffer, core.wasmonset_onsets(handle), onsets * 2);
        for (let i = 0; i < onsets; i++) {
          found.push({ time: (origin + out[2 * i]!) / sampleRate, strength: out[2 * i + 1]! });
        }
      }
      done += n;
    }
    fed += count;
  };

  return {
    process(frame, microphone, ownOutput) {
      const found: RawOnset[] = [];
      if (handle === 0) return found;
      if (origin < 0) origin = frame;
      // A render clock that jumped ahead left frames never heard: silence in their place keeps
      // every later position on the clock. A jump too long to fill starts the detector over.
      const gap = frame - (origin + fed);
      if (gap > LISTEN_MAX_GAP_SECONDS * sampleRate) {
        core.wasmonset_free(handle, 0);
        handle = core.wasmonset_new(sampleRate);
        origin = frame;
        fed = 0;
      } else if (gap > 0) {
        feed(null, gap, found);
      }
      // own sound removed here
      const heard = ownSoundRemoved(microphone, ownOutput);
      feed(heard, heard.length, found);
      return found;
    },
    close() {
      if (handle !== 0) core.wasmonset_free(handle, 0);
      handle = 0;
    },
  };
}
