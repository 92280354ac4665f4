// What one strike sounds like alone: its notes, worked out by hand (expected_strikes), struck by
// the sound engine on a small offline context of its own, at time 0 or at a given point within
// the first frame, its master straight to the destination (the track is limited as a whole,
// afterwards). The engine strikes the notes it is given as they are: what they are (level,
// accent, ring) is never asked of the product. It is built on the export's shared sound, so its
// noise bursts and renderings are the very ones the file used.

import type { SharedSound } from '../../../src/sound/sound_engine.ts';
import { beatKey, handTicker, SoundEngine, voiceLength } from '../../../src/sound/index.ts';
import { renderingsMade } from '../../../src/export/shared_sound.ts';
import type { ExpectedStrike } from './expected_strikes.ts';

/** A strike to render alone: struck `phase` frames (0 <= phase < 1) after time 0. */
export interface StrikeAlone {
  readonly strike: ExpectedStrike;
  readonly phase: number;
}

/** The same notes at the same point within a frame sound the same wherever they fall. */
export function strikeKey({ strike, phase }: StrikeAlone): string {
  return JSON.stringify([strike.notes, phase]);
}

async function strikeAlone(
  shared: SharedSound,
  sampleRate: number,
  { strike, phase }: StrikeAlone,
): Promise<Float32Array[]> {
  const { notes } = strike;
  const seconds = voiceLength({ buffers: shared.recordings }, notes.material, notes.ringLength);
  const ctx = new OfflineAudioContext(2, Math.ceil(seconds * sampleRate) + 129, sampleRate);
  const engine = new SoundEngine({
    context: ctx,
    ticker: handTicker(),
    shared,
    output: null,
    masterBus: { direct: true },
  });
  try {
    engine.strike(notes, phase / sampleRate);
    const rendered = await ctx.startRendering();
    return [0, 1].map((c) => trimmed(rendered.getChannelData(c)));
  } finally {
    engine.dispose();
  }
}

/** Without its trailing silence, which only costs time when subtracted. */
function trimmed(data: Float32Array): Float32Array {
  let end = data.length;
  while (end > 0 && data[end - 1] === 0) end--;
  return data.slice(0, end);
}

/**
 * Every distinct strike among `strikes`, by strikeKey. Their renderings are made first, as the
 * export makes its beats' before its first chunk: a strike then sounds from its rendering.
 */
export async function strikeWaveforms(
  shared: SharedSound,
  sampleRate: number,
  strikes: readonly StrikeAlone[],
): Promise<Map<string, Float32Array[]>> {
  const distinct = new Map<string, StrikeAlone>();
  for (const alone of strikes) distinct.set(strikeKey(alone), alone);
  for (const { strike } of distinct.values())
    shared.rendered.prepare(beatKey(strike.notes, shared.recordings), strike.notes);
  await renderingsMade(shared);
  const waveforms = new Map<string, Float32Array[]>();
  for (const [key, alone] of distinct) waveforms.set(key, await strikeAlone(shared, sampleRate, alone));
  return waveforms;
}
