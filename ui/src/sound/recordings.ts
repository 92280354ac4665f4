// Fetching and decoding the eight recordings. Each either decodes or leaves its material on the
// partials voice; nothing is retried or reported.

import { isWholeWav } from './wav_check.ts';
import { sampleTable } from './sample_table.ts';

export type Recordings = readonly (AudioBuffer | null)[];

async function decodeOne(ctx: BaseAudioContext, url: string): Promise<AudioBuffer | null> {
  try {
    const response = await fetch(url);
    if (!response.ok) return null;
    const bytes = await response.arrayBuffer();
    if (!isWholeWav(bytes)) return null;
    return await ctx.decodeAudioData(bytes);
  } catch {
    return null;
  }
}

/** All twelve entries at once, resampled to the context's rate; none where there is no recording or it failed. */
export function decodeRecordings(ctx: BaseAudioContext): Promise<Recordings> {
  return Promise.all(sampleTable.map((ref) => (ref ? decodeOne(ctx, ref.url) : null)));
}
