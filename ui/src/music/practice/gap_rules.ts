// The gap trainer's rules: play some bars of the lead ball, then rest some, and/or leave out a
// share of beats at random. Whether a beat rests is a pure function of the ball, the beat and a
// session's seed, so the sound that leaves it out and the picture that dims it always agree, and
// a test can name the beats that rest.

import { beatAtOrBefore, type BeatPlan } from './beat_plan.ts';

export interface GapRule {
  /** Bars played before a rest, 1..16. */
  play: number;
  /** Bars of rest after them, 0..16; 0 rests no whole bars. */
  mute: number;
  /** Percent of beats left out at random, 0..90. */
  random: number;
}

/** Whether bar `bar` of the lead (0 its first) is a resting one. Bars before the first play. */
export function restingBar(rule: GapRule, bar: number): boolean {
  if (!(bar >= 0) || rule.mute <= 0) return false;
  const cycle = rule.play + rule.mute;
  return bar % cycle >= rule.play;
}

/** A well-mixed 32-bit hash of three integers, as a fraction in [0, 1). */
export function seededFraction(seed: number, lane: number, beat: number): number {
  let h = Math.imul(seed | 0, 0x9e3779b1) ^ Math.imul(lane | 0, 0x85ebca77) ^ Math.imul(beat | 0, 0xc2b2ae3d);
  h ^= h >>> 16;
  h = Math.imul(h, 0x7feb352d);
  h ^= h >>> 15;
  h = Math.imul(h, 0x846ca68b);
  h ^= h >>> 16;
  return (h >>> 0) / 4294967296;
}

/** Whether the random share leaves this beat out; the same answer every time it is asked. */
export function leftOutAtRandom(rule: GapRule, seed: number, lane: number, beat: number): boolean {
  return rule.random > 0 && seededFraction(seed, lane, beat) < rule.random / 100;
}

/** The lead's bar that a moment falls in: a beat on the lead's bar line belongs to the new bar. */
export function leadBarAt(lead: BeatPlan, barLength: number, t: number): number {
  const k = beatAtOrBefore(lead, t);
  return k < 0 ? -1 : Math.floor(k / Math.max(1, barLength));
}

export interface GapContext {
  rule: GapRule;
  seed: number;
  lead: BeatPlan;
  barLength: number;
}

/** Whether beat `beat` of a ball (`lane`, stable for the ball: its seq) at time t rests. */
export function beatRests(gap: GapContext, lane: number, beat: number, t: number): boolean {
  return (
    restingBar(gap.rule, leadBarAt(gap.lead, gap.barLength, t)) ||
    leftOutAtRandom(gap.rule, gap.seed, lane, beat)
  );
}
