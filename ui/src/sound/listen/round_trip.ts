// The round trip from scheduling a sound to hearing it back through the microphone (output
// buffers, speaker, air, microphone, input buffers, detector), found from known clicks heard by
// the same detector as the player. It is exactly what the report takes off each onset: the
// player hears the click late by the output's share and is heard late by the input's.

/** What a calibration keeps: the round trip, how far its takes lay apart, and how many. */
export interface RoundTrip {
  readonly ms: number;
  readonly spreadMs: number;
  readonly takes: number;
}

/** A click heard later than this after it was scheduled is something else. */
export const MAX_ROUND_TRIP = 0.5;
/** An onset at most this much weaker than the strongest near a click still counts as its attack. */
const ATTACK_SHARE = 0.5;

export function median(values: readonly number[]): number {
  if (values.length === 0) return Number.NaN;
  const sorted = [...values].sort((a, b) => a - b);
  const mid = sorted.length >> 1;
  return sorted.length % 2 === 1 ? sorted[mid]! : (sorted[mid - 1]! + sorted[mid]!) / 2;
}

interface Heard {
  readonly time: number;
  readonly strength: number;
}

/**
 * For each scheduled click, seconds until it was heard: the first onset after it (before the
 * next click, at most `MAX_ROUND_TRIP` later) that is at least half as strong as the strongest
 * there, so a faint noise just before the click's echo is passed over. A click with no onset in
 * its span gives none.
 */
export function roundTripsOf(scheduled: readonly number[], heard: readonly Heard[]): number[] {
  const trips: number[] = [];
  scheduled.forEach((at, i) => {
    const next = scheduled[i + 1] ?? Number.POSITIVE_INFINITY;
    const end = Math.min(at + MAX_ROUND_TRIP, next);
    const near = heard.filter((onset) => onset.time >= at && onset.time < end);
    if (near.length === 0) return;
    const strongest = Math.max(...near.map((onset) => onset.strength));
    const attack = near.find((onset) => onset.strength >= strongest * ATTACK_SHARE)!;
    trips.push(attack.time - at);
  });
  return trips;
}

/** One take's round trip in seconds, or null when fewer than two thirds of its clicks were heard. */
export function takeRoundTrip(trips: readonly number[], clicks: number): number | null {
  if (clicks <= 0 || trips.length < Math.ceil((2 * clicks) / 3)) return null;
  return median(trips);
}

/** Takes summarised: their median, and their spread (the latest less the earliest), in ms. */
export function summariseTakes(takes: readonly number[]): RoundTrip | null {
  if (takes.length === 0) return null;
  const ms = (seconds: number) => Math.round(seconds * 1e5) / 100;
  return {
    ms: ms(median(takes)),
    spreadMs: ms(Math.max(...takes) - Math.min(...takes)),
    takes: takes.length,
  };
}
