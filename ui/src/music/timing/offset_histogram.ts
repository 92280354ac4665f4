// How often each offset came, in bins of a few ms centred on the beat (a bin from -2.5 to +2.5 ms
// at 5 ms), from the earliest offset's bin to the latest's, empty bins included.

export interface Histogram {
  readonly centresMs: number[];
  readonly counts: number[];
}

/** Finer than a player's spread, coarse enough that a take of a minute fills the bins. */
export const BIN_MS = 5;

export function offsetHistogram(offsetsMs: readonly number[], binMs = BIN_MS): Histogram {
  const bins = offsetsMs.filter((v) => Number.isFinite(v)).map((v) => Math.round(v / binMs));
  if (bins.length === 0) return { centresMs: [], counts: [] };
  const lo = Math.min(...bins);
  const hi = Math.max(...bins);
  const counts = new Array<number>(hi - lo + 1).fill(0);
  for (const b of bins) counts[b - lo]!++;
  return { centresMs: counts.map((_, i) => (lo + i) * binMs), counts };
}
