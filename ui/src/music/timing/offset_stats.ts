// How a set of offsets from the beat spreads: mean (late positive), standard deviation, median
// of the absolute offsets, and drift over the take (the least-squares slope of offset against
// time). Pure; an empty set gives zeros with a count of 0, which a reader shows as no figure.

export interface OffsetPoint {
  /** Audio-context seconds. */
  readonly time: number;
  readonly offsetMs: number;
}

export interface OffsetStats {
  readonly count: number;
  readonly meanMs: number;
  /** Sample standard deviation; 0 below two offsets. */
  readonly spreadMs: number;
  readonly medianAbsMs: number;
  /** ms of offset gained per minute of the take; positive drags, negative rushes. */
  readonly driftMsPerMin: number;
}

export const NO_STATS: OffsetStats = { count: 0, meanMs: 0, spreadMs: 0, medianAbsMs: 0, driftMsPerMin: 0 };

function median(sorted: readonly number[]): number {
  const n = sorted.length;
  const mid = n >> 1;
  return n % 2 === 1 ? sorted[mid]! : (sorted[mid - 1]! + sorted[mid]!) / 2;
}

export function offsetStats(points: readonly OffsetPoint[]): OffsetStats {
  const ok = points.filter((p) => Number.isFinite(p.time) && Number.isFinite(p.offsetMs));
  const n = ok.length;
  if (n === 0) return NO_STATS;
  const meanMs = ok.reduce((s, p) => s + p.offsetMs, 0) / n;
  const squares = ok.reduce((s, p) => s + (p.offsetMs - meanMs) ** 2, 0);
  const spreadMs = n > 1 ? Math.sqrt(squares / (n - 1)) : 0;
  const medianAbsMs = median(ok.map((p) => Math.abs(p.offsetMs)).sort((a, b) => a - b));
  const meanT = ok.reduce((s, p) => s + p.time, 0) / n;
  let sxx = 0;
  let sxy = 0;
  for (const p of ok) {
    sxx += (p.time - meanT) ** 2;
    sxy += (p.time - meanT) * (p.offsetMs - meanMs);
  }
  // Minutes, not seconds: a drift of a few ms a minute is what a player can act on.
  const driftMsPerMin = sxx > 1e-12 ? (sxy / sxx) * 60 : 0;
  return { count: n, meanMs, spreadMs, medianAbsMs, driftMsPerMin };
}
