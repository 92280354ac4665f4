// Rhythm inside a pendulum: how many strikes fall in each of its beats, and how each beat of
// its bar sounds. Pure rules, shared by the store's reader, the stage's picture and anything
// that needs a ball's bar (a count-in, a trainer): the core's schedule sounds the same rules.

import { clampIndex } from '../shared/numbers.ts';

/** How a beat sounds; an accent pattern is a list of these. */
export const BeatLevel = { Silent: 0, Normal: 1, Medium: 2, Strong: 3 } as const;
export type BeatLevel = (typeof BeatLevel)[keyof typeof BeatLevel];

export const SUBDIVISION_MIN = 1;
export const SUBDIVISION_MAX = 8;
export const PATTERN_MIN = 1;
export const PATTERN_MAX = 12;

/** What a ball's rhythm is made of: strikes per beat and its own bar, or null for the bar rule. */
export interface BallRhythm {
  readonly subdivision: number;
  readonly accents: readonly BeatLevel[] | null;
}

/** Any value as strikes per beat: rounded and clamped to 1..8; not a finite number gives 1. */
export function clampSubdivision(value: unknown): number {
  return clampIndex(value, SUBDIVISION_MIN, SUBDIVISION_MAX, SUBDIVISION_MIN);
}

/** Any value as a level: rounded and clamped to 0..3; not a finite number gives normal. */
export function clampLevel(value: unknown): BeatLevel {
  return clampIndex(value, BeatLevel.Silent, BeatLevel.Strong, BeatLevel.Normal) as BeatLevel;
}

/**
 * A stored accent pattern: a list of finite numbers, each clamped to a level, the list cut to
 * 12 beats. Anything else (not a list, an empty list, an element that is not a finite number)
 * reads as no pattern.
 */
export function readAccents(value: unknown): BeatLevel[] | null {
  if (!Array.isArray(value) || value.length < PATTERN_MIN) return null;
  if (!value.every((v) => typeof v === 'number' && Number.isFinite(v))) return null;
  return value.slice(0, PATTERN_MAX).map(clampLevel);
}

/** The bar the rule gives when a ball has no pattern: its length (1..12), first beat strong. */
export function ruleLevel(beat: number, barLength: number): BeatLevel {
  return beat % barLength === 0 ? BeatLevel.Strong : BeatLevel.Normal;
}

/**
 * A ball's bar length: its pattern's length, else `ruleBar` (the beats per bar in musical mode,
 * else 4).
 */
export function barLengthOf(accents: readonly BeatLevel[] | null, ruleBar: number): number {
  return accents && accents.length > 0 ? accents.length : ruleBar;
}

/** The level of beat k (0 at the swing's start) of a ball; negative beats are silent. */
export function beatLevelOf(accents: readonly BeatLevel[] | null, beat: number, ruleBar: number): BeatLevel {
  if (!(beat >= 0) || !Number.isFinite(beat)) return BeatLevel.Silent;
  const k = Math.floor(beat);
  if (accents && accents.length > 0) return accents[k % accents.length]!;
  return ruleLevel(k, Math.max(1, Math.round(ruleBar)) || 1);
}

/** The pattern a ball starts editing from: the rule's bar, spelled out. */
export function ruleAccents(ruleBar: number): BeatLevel[] {
  const bar = clampIndex(ruleBar, PATTERN_MIN, PATTERN_MAX, 4);
  return Array.from({ length: bar }, (_, k) => ruleLevel(k, bar));
}

/** The next level a click on a beat's dot gives: normal, medium, strong, silent, normal, ... */
export function nextLevel(level: BeatLevel): BeatLevel {
  return ((level + 1) % 4) as BeatLevel;
}

/** A pattern one beat longer (a normal beat added) or shorter, within 1..12. */
export function resizeAccents(accents: readonly BeatLevel[], by: 1 | -1): BeatLevel[] {
  if (by > 0) return accents.length >= PATTERN_MAX ? [...accents] : [...accents, BeatLevel.Normal];
  return accents.length <= PATTERN_MIN ? [...accents] : accents.slice(0, -1);
}
