// Each onset the microphone heard, matched to the nearest strike due of the balls being
// followed. A strike's window reaches half way to its neighbours (so every onset has at most one
// strike it can belong to), capped; strikes of several balls at one moment are one target, hit
// by one onset. Of two onsets in one window the nearer is the hit. An onset in no window, or
// beaten to its strike by a nearer one, is extra; a strike with none is missed. The count-in's
// clicks are targets too, so playing along with them counts as neither extra nor missed.

import { COUNT_IN, type DueStrike } from './due_strike.ts';

export interface Hit {
  /** When the player played, audio-context seconds. */
  readonly onset: number;
  readonly strike: DueStrike;
  /** Late is positive. */
  readonly offsetMs: number;
}

export interface TakeMatch {
  /** In onset order; one per strike of a moment hit. */
  readonly hits: Hit[];
  /** Onsets that belong to no strike, in order. */
  readonly extra: number[];
  /** Strikes of the followed balls with no onset, in time order (count-in clicks never). */
  readonly missed: DueStrike[];
}

/** The widest a window reaches either side of its strike: a player further off than this has
 *  not played that strike at all. */
export const MAX_WINDOW = 0.15;
/** Strikes this close are one moment (two balls whose beats coincide). */
export const SAME_MOMENT = 0.001;

/** Which balls are followed: every ball, or the seqs chosen. */
export type Followed = readonly number[] | null;

interface Moment {
  readonly time: number;
  readonly strikes: DueStrike[];
  before: number;
  after: number;
  onset: number | null;
}

function moments(due: readonly DueStrike[], followed: Followed): Moment[] {
  const targets = due
    .filter((s) => Number.isFinite(s.time) && (s.ball === COUNT_IN || !followed || followed.includes(s.ball)))
    .sort((a, b) => a.time - b.time);
  const out: Moment[] = [];
  for (const s of targets) {
    const last = out.at(-1);
    if (last && s.time - last.time < SAME_MOMENT) last.strikes.push(s);
    else out.push({ time: s.time, strikes: [s], before: MAX_WINDOW, after: MAX_WINDOW, onset: null });
  }
  for (let i = 1; i < out.length; i++) {
    const half = (out[i]!.time - out[i - 1]!.time) / 2;
    out[i - 1]!.after = Math.min(MAX_WINDOW, half);
    out[i]!.before = Math.min(MAX_WINDOW, half);
  }
  return out;
}

/** Index of the moment nearest t (the earlier of two as near). */
function nearest(list: readonly Moment[], t: number): number {
  let lo = 0;
  let hi = list.length;
  while (lo < hi) {
    const mid = (lo + hi) >> 1;
    if (list[mid]!.time < t) lo = mid + 1;
    else hi = mid;
  }
  if (lo === 0) return 0;
  if (lo === list.length) return lo - 1;
  return t - list[lo - 1]!.time <= list[lo]!.time - t ? lo - 1 : lo;
}

export function matchTake(
  due: readonly DueStrike[],
  onsets: readonly number[],
  followed: Followed = null,
): TakeMatch {
  const list = moments(due, followed);
  const extra: number[] = [];
  const heard = onsets.filter((t) => Number.isFinite(t)).sort((a, b) => a - b);
  for (const t of heard) {
    const m = list.length > 0 ? list[nearest(list, t)]! : null;
    const inside = m !== null && t >= m.time - m.before && t <= m.time + m.after;
    if (!m || !inside) {
      extra.push(t);
      continue;
    }
    if (m.onset === null) m.onset = t;
    else if (Math.abs(t - m.time) < Math.abs(m.onset - m.time)) {
      extra.push(m.onset);
      m.onset = t;
    } else extra.push(t);
  }
  const hits: Hit[] = [];
  const missed: DueStrike[] = [];
  for (const m of list) {
    for (const strike of m.strikes) {
      if (m.onset !== null) hits.push({ onset: m.onset, strike, offsetMs: (m.onset - strike.time) * 1000 });
      else if (strike.ball !== COUNT_IN) missed.push(strike);
    }
  }
  return { hits, extra: extra.sort((a, b) => a - b), missed };
}
