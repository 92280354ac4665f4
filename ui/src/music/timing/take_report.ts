// A take's report: its onsets matched to the strikes due between its edges, and the figures a
// player reads from it, per ball and in all, per beat of the lead's bar and, under the gap
// trainer, with the click beside in the rests. In all, one onset counts once even where it hit
// the coinciding beats of several balls; each of those balls counts it as its own.

import { COUNT_IN, type DueStrike } from './due_strike.ts';
import { offsetStats, type OffsetStats } from './offset_stats.ts';
import { matchTake, SAME_MOMENT, type Followed, type Hit } from './take_match.ts';

export interface BallFigures {
  readonly ball: number;
  readonly stats: OffsetStats;
  readonly missed: number;
}

export interface PositionFigure {
  /** Beat of the lead's bar, 0 the bar line. */
  readonly position: number;
  readonly count: number;
  readonly meanMs: number;
}

export interface TakeReport {
  /** Audio-context seconds. */
  readonly start: number;
  readonly end: number;
  readonly followed: Followed;
  readonly all: OffsetStats;
  readonly missed: number;
  readonly extra: number;
  /** The followed balls that had strikes due, by seq. */
  readonly balls: BallFigures[];
  readonly positions: PositionFigure[];
  /** Under the gap trainer (some rest was due): the hits on strikes that sounded, and on rests. */
  readonly gapSplit: { readonly click: OffsetStats; readonly gaps: OffsetStats } | null;
  /** Every hit on a ball's strike, in onset order (the count-in's left out). */
  readonly hits: Hit[];
}

const points = (hits: readonly Hit[]) => hits.map((h) => ({ time: h.onset, offsetMs: h.offsetMs }));

/** One hit per onset: the first strike it was matched to stands for its moment. */
function perOnset(hits: readonly Hit[]): Hit[] {
  const out: Hit[] = [];
  for (const h of hits) if (out.at(-1)?.onset !== h.onset) out.push(h);
  return out;
}

function momentsOf(strikes: readonly DueStrike[]): number {
  let count = 0;
  let last = -Infinity;
  for (const s of strikes) {
    if (s.time - last >= SAME_MOMENT) count++;
    last = s.time;
  }
  return count;
}

function positionsOf(hits: readonly Hit[]): PositionFigure[] {
  const sums = new Map<number, { count: number; sum: number }>();
  for (const h of hits) {
    const p = h.strike.position;
    if (!(p >= 0)) continue;
    const s = sums.get(p) ?? { count: 0, sum: 0 };
    s.count++;
    s.sum += h.offsetMs;
    sums.set(p, s);
  }
  return [...sums.entries()]
    .sort((a, b) => a[0] - b[0])
    .map(([position, s]) => ({ position, count: s.count, meanMs: s.sum / s.count }));
}

export function takeReport(
  due: readonly DueStrike[],
  onsets: readonly number[],
  start: number,
  end: number,
  followed: Followed = null,
): TakeReport {
  const inside = (t: number) => t >= start && t <= end;
  const strikes = due.filter((s) => inside(s.time));
  const match = matchTake(
    strikes,
    onsets.filter((t) => inside(t)),
    followed,
  );
  const hits = match.hits.filter((h) => h.strike.ball !== COUNT_IN);
  const all = perOnset(hits);
  const seqs = [
    ...new Set(
      strikes
        .filter((s) => s.ball !== COUNT_IN && (!followed || followed.includes(s.ball)))
        .map((s) => s.ball),
    ),
  ].sort((a, b) => a - b);
  const balls = seqs.map((ball) => ({
    ball,
    stats: offsetStats(points(hits.filter((h) => h.strike.ball === ball))),
    missed: match.missed.filter((s) => s.ball === ball).length,
  }));
  const rested = strikes.some((s) => s.gap && seqs.includes(s.ball));
  return {
    start,
    end,
    followed,
    all: offsetStats(points(all)),
    missed: momentsOf(match.missed),
    extra: match.extra.length,
    balls,
    positions: positionsOf(all),
    gapSplit: rested
      ? {
          click: offsetStats(points(all.filter((h) => !h.strike.gap))),
          gaps: offsetStats(points(all.filter((h) => h.strike.gap))),
        }
      : null,
    hits,
  };
}
