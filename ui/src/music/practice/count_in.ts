// The count-in: whole bars of clicks at the lead ball's tempo and bar before the balls swing,
// the first click of each bar accented, the ball's beat 0 one beat after the last click.

/** What set the scene going: a resume from a pause, or a ball let go. */
export type CountInCause = 'resume' | 'release';

/**
 * Bars of count-in to play now: the setting on a resume, and on a release only when no other
 * ball swings (a ball joining a swinging scene comes in on its own beat).
 */
export function countInBarsNow(setting: number, cause: CountInCause, othersSwinging: boolean): number {
  const bars = Number.isFinite(setting) ? Math.min(2, Math.max(0, Math.round(setting))) : 0;
  if (cause === 'release' && othersSwinging) return 0;
  return bars;
}

export interface CountInClick {
  time: number;
  accented: boolean;
  /** 1-based number of the click within the count-in, as the stage shows it. */
  number: number;
}

/** The clicks of `bars` bars starting at `first`, `duration` apart. */
export function countInClicks(
  first: number,
  duration: number,
  bars: number,
  barLength: number,
): CountInClick[] {
  const n = Math.max(0, bars) * Math.max(1, barLength);
  return Array.from({ length: n }, (_, i) => ({
    time: first + i * duration,
    accented: i % Math.max(1, barLength) === 0,
    number: i + 1,
  }));
}

/** The click number showing at t: from each click until the next, none outside the count-in. */
export function countInNumberAt(clicks: readonly CountInClick[], duration: number, t: number): number | null {
  if (clicks.length === 0) return null;
  const i = Math.floor((t - clicks[0]!.time) / duration);
  return i >= 0 && i < clicks.length ? clicks[i]!.number : null;
}
