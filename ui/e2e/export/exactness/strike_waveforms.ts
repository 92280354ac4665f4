// What one strike sounds like alone: the sound engine strikes it on a small offline context of
// its own, at time 0 or at a given point within the first frame, its master straight to the
// destination (the export's engine: the track is limited as a whole, afterwards). The engine is built on the
// export's shared sound, so its noise bursts and renderings are the very ones the file used.

import type { SharedSound } from '../../../src/sound/sound_engine.ts';
import { beatKey, strikeNotes, voiceLength, type AccentStyle } from '../../../src/sound/index.ts';
import { strikeEngine, renderingsMade } from '../../../src/export/shared_sound.ts';
import type { ExpectedStrike } from './expected_strikes.ts';

/** A strike to render alone: struck `phase` frames (0 <= phase < 1) after time 0. */
export interface StrikeAlone {
  readonly strike: ExpectedStrike;
  readonly phase: number;
}

/** The same strike at the same point within a frame sounds the same wherever it falls: one key
 *  per tone, mark, ring and phase. */
export function strikeKey({ strike, phase }: StrikeAlone): string {
  const { tone, mark, ring } = strike;
  return JSON.stringify([tone.material, tone.fundamental, tone.intervals, mark, ring, phase]);
}

async function strikeAlone(
  shared: SharedSound,
  sampleRate: number,
  accent: AccentStyle,
  { strike, phase }: StrikeAlone,
): Promise<Float32Array[]> {
  const seconds = voiceLength({ buffers: shared.recordings }, strike.tone.material, strike.ring);
  const ctx = new OfflineAudioContext(2, Math.ceil(seconds * sampleRate) + 129, sampleRate);
  const engine = strikeEngine(ctx, shared);
  try {
    engine.setAccent(accent);
    engine.click(phase / sampleRate, strike.mark, strike.tone, strike.ring);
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
  accent: AccentStyle,
  strikes: readonly StrikeAlone[],
): Promise<Map<string, Float32Array[]>> {
  const distinct = new Map<string, StrikeAlone>();
  for (const alone of strikes) distinct.set(strikeKey(alone), alone);
  for (const { strike } of distinct.values()) {
    const notes = strikeNotes(strike.tone, strike.mark, accent, strike.ring);
    shared.rendered.prepare(beatKey(notes, shared.recordings), notes);
  }
  await renderingsMade(shared);
  const waveforms = new Map<string, Float32Array[]>();
  for (const [key, alone] of distinct)
    waveforms.set(key, await strikeAlone(shared, sampleRate, accent, alone));
  return waveforms;
}
