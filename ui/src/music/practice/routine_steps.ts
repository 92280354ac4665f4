// How a routine moves from part to part, as pure functions of the parts and of the lead ball's
// bar lines: which part comes next (missing schemes skipped, looping or not), on which bar line
// a part ends, and what is left of it. Time is always an argument: the player that drives them
// reads the scene clock and hands the bar lines in, and tests hand in bar lines of their own.

import { barLengthOf, type BeatLevel } from '../rhythm.ts';
import { clampTempo } from '../../shared/ranges.ts';

/** N bars of the lead ball, N minutes, or open (it lasts until Next). */
export type PartLength =
  | { readonly kind: 'bars'; readonly bars: number }
  | { readonly kind: 'minutes'; readonly minutes: number }
  | { readonly kind: 'open' };

/** A part's share of its scheme's tempos, in percent. */
export const PART_TEMPO_MIN = 50;
export const PART_TEMPO_MAX = 150;

/** A part as stepping sees it: its length, and whether its scheme is still stored. */
export interface StepPart {
  readonly length: PartLength;
  readonly missing: boolean;
}

/** What the lead ball is chosen by and its bar lines are reckoned from. */
export interface LeadBall {
  readonly sounding: boolean;
  readonly seq: number;
  /** Beat 0 on the scene clock. */
  readonly start: number;
  readonly bpm: number;
  /** Its own accent pattern, if any: its bar is that long. */
  readonly accents?: readonly BeatLevel[] | null;
}

/** The swinging ball with the lowest `seq`: the one whose bars a routine counts. */
export function leadBall<T extends LeadBall>(balls: readonly T[]): T | null {
  let lead: T | null = null;
  for (const ball of balls) if (ball.sounding && (lead === null || ball.seq < lead.seq)) lead = ball;
  return lead;
}

/** Beats in the lead ball's bar: its own accent pattern's length, else the global rule's. */
export function leadBarBeats(lead: LeadBall, globalBeats: number): number {
  return barLengthOf(lead.accents ?? null, globalBeats);
}

/** A part's tempo percent as a factor on its balls' tempos: 50..150 %, anything else 100 %. */
export function tempoScale(percent: number): number {
  if (!Number.isFinite(percent)) return 1;
  return Math.min(PART_TEMPO_MAX, Math.max(PART_TEMPO_MIN, percent)) / 100;
}

/** A ball's tempo played at `scale`, kept inside the tempo range. */
export function scaledTempo(bpm: number, scale: number): number {
  return clampTempo(Number.isFinite(scale) && scale > 0 ? bpm * scale : bpm);
}

/** The lead ball's bar lines from `from` to `to` (both included), in order. */
export function barLinesBetween(lead: LeadBall, barBeats: number, from: number, to: number): number[] {
  const bar = (barBeats * 60) / lead.bpm;
  if (!(bar > 0) || !Number.isFinite(bar) || !(to >= from)) return [];
  const lines: number[] = [];
  for (let k = Math.max(0, Math.ceil((from - lead.start) / bar - 1e-9)); ; k++) {
    const at = lead.start + k * bar;
    if (at > to + 1e-9 || lines.length > 100_000) break;
    lines.push(at);
  }
  return lines;
}

/**
 * The playable part `direction` steps from `from` (-1 stands before the first part), skipping
 * parts whose scheme is gone; at an end it wraps round when the routine loops, else there is
 * none. A routine with nothing playable has none either way.
 */
export function stepPart(
  parts: readonly StepPart[],
  from: number,
  direction: 1 | -1,
  loop: boolean,
): number | null {
  const n = parts.length;
  for (let step = 1; step <= n; step++) {
    let at = from + direction * step;
    if (at < 0 || at >= n) {
      if (!loop) return null;
      at = ((at % n) + n) % n;
    }
    if (!parts[at]!.missing) return at;
  }
  return null;
}

/**
 * The bar line a part ends on, from the lead ball's bar lines after the part began: the N-th
 * bar line after `startedAt` for N bars, the first one at or after `startedAt` + N minutes for
 * a timed part (so the next part still comes in on a bar line). An open part never ends; and
 * none either while the lines handed in do not reach that far yet.
 */
export function partEndsAt(
  length: PartLength,
  startedAt: number,
  barLines: readonly number[],
): number | null {
  if (length.kind === 'open') return null;
  const after = barLines.filter((t) => t > startedAt + 1e-9);
  if (length.kind === 'bars') return after[length.bars - 1] ?? null;
  const due = startedAt + length.minutes * 60;
  return after.find((t) => t >= due - 1e-9) ?? null;
}

export type PartLeft = { readonly bars: number } | { readonly seconds: number } | null;

/** What is left of a part at `now`: whole bars to come, seconds, or nothing to count (open). */
export function partLeft(
  length: PartLength,
  startedAt: number,
  now: number,
  barLines: readonly number[],
): PartLeft {
  if (length.kind === 'open') return null;
  if (length.kind === 'minutes') return { seconds: Math.max(0, startedAt + length.minutes * 60 - now) };
  const begun = barLines.filter((t) => t > startedAt + 1e-9 && t <= now + 1e-9).length;
  return { bars: Math.max(0, length.bars - begun) };
}

/** Where a playing routine stands: which part and when it began (a bar line, or the start). */
export interface RoutinePlace {
  readonly part: number;
  readonly startedAt: number;
}

export type RoutineMove =
  | { readonly kind: 'stay' }
  | { readonly kind: 'next'; readonly place: RoutinePlace }
  | { readonly kind: 'end'; readonly at: number };

/**
 * What happens by `now`: the part goes on, the next playable part begins on the bar line the
 * current one ends on, or the routine ends there (the last part of a routine that does not loop).
 */
export function routineMove(
  parts: readonly StepPart[],
  loop: boolean,
  place: RoutinePlace,
  now: number,
  barLines: readonly number[],
): RoutineMove {
  const part = parts[place.part];
  const end = part ? partEndsAt(part.length, place.startedAt, barLines) : place.startedAt;
  if (end === null || end > now) return { kind: 'stay' };
  const next = stepPart(parts, place.part, 1, loop);
  return next === null ? { kind: 'end', at: end } : { kind: 'next', place: { part: next, startedAt: end } };
}
