// The master's limiter applied to a sum of strikes, as the file's sum went through it: twelve
// balls at the engine's levels reach the ceiling within a bar, so the judge cannot keep under it
// and compares against the limited sum instead. The limiter's own kernel runs once over the
// sum (a render in chunks is one in one piece, its tests show), with its look-ahead taken back
// out as the export takes it out. A third channel, a constant far under the ceiling that never
// decides the gain, reads back the gain of every frame.

import { createLimiterKernel } from '../../../src/sound/limiter_kernel.ts';
import { limiterSettings } from '../../../src/sound/limiter_worklet.ts';
import type { Master } from '../../harness/strike_subtraction.ts';

const PROBE = 1e-3;

/** The limiter at `sampleRate`; the sum must run its look-ahead past the frames judged. */
export function limiterMaster(sampleRate: number): { master: Master; lookAhead: number } {
  const settings = limiterSettings(sampleRate, 3);
  const delay = settings.lookAhead - 1;
  const master: Master = (sum) => {
    const frames = sum[0]!.length;
    const kernel = createLimiterKernel(settings);
    const probe = new Float32Array(frames).fill(PROBE);
    const limited = [new Float32Array(frames), new Float32Array(frames), new Float32Array(frames)];
    kernel.process([sum[0]!, sum[1]!, probe], limited);
    return {
      out: [limited[0]!.slice(delay), limited[1]!.slice(delay)],
      gain: limited[2]!.slice(delay).map((v) => v / PROBE),
    };
  };
  return { master, lookAhead: settings.lookAhead };
}
