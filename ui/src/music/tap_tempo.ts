// Tap tempo as a pure function of press times on the performance clock: the taps of the last
// 2.5 s are kept, and from the third on their mean interval is the tempo.

import { roundHalfUp } from '../shared/numbers.ts';
import { TEMPO_MAX, TEMPO_MIN } from '../shared/ranges.ts';

/** A tap this old or older no longer counts, so a pause starts a fresh measurement. */
export const TAP_WINDOW_MS = 2500;

export interface TapResult {
  /** The taps still inside the window, the new one last; keep them for the next tap. */
  times: number[];
  /** The tempo to apply, or null while fewer than three taps count or outside 1..300. */
  bpm: number | null;
}

export function recordTap(times: readonly number[], now: number): TapResult {
  const kept = times.filter((t) => now - t < TAP_WINDOW_MS);
  kept.push(now);
  if (kept.length < 3) return { times: kept, bpm: null };
  const meanInterval = (kept[kept.length - 1]! - kept[0]!) / (kept.length - 1);
  const bpm = roundHalfUp(60000 / meanInterval);
  return { times: kept, bpm: bpm >= TEMPO_MIN && bpm <= TEMPO_MAX ? bpm : null };
}
