// The built-in scenes of the Sets tab, in menu order: the first thirteen as they have always
// been, then two that show rhythm inside a pendulum. Balls are listed in the set's own order;
// opening a set sorts them by tone, so the order here only breaks ties.

import { Material } from '../sound/materials.ts';
import type { UiTextKey } from '../texts/ui_texts.ts';
import { BeatLevel } from './rhythm.ts';

/** A missing `note` lets the tone follow the thread, a missing `offset` is 0, a missing `voicing` is the dock's. */
export interface StarterBall {
  readonly bpm: number;
  readonly material: number;
  readonly note?: number;
  readonly offset?: number;
  readonly voicing?: number;
  /** Strikes per beat; absent is 1. */
  readonly subdivision?: number;
  /** The ball's own bar, one level a beat (rhythm.ts); absent keeps the bar rule. */
  readonly accents?: readonly BeatLevel[];
}

export interface StarterSet {
  readonly id: string;
  readonly nameKey: UiTextKey;
  readonly balls: readonly StarterBall[];
}

const {
  Wood: WOOD,
  Bell: BELL,
  DeepBell: DEEP_BELL,
  Organ: ORGAN,
  Strings: STRINGS,
  Marimba: MARIMBA,
  Click: CLICK,
} = Material;
const { Normal: N, Medium: M, Strong: S } = BeatLevel;
// Tone indexes on the pitch grid and voicing indexes, by name.
const C3 = 5,
  G3 = 8,
  C4 = 10,
  G4 = 13,
  A4 = 14,
  C5 = 15,
  E5 = 17,
  G5 = 18,
  C6 = 20;
const MAJOR = 3,
  MINOR = 4;

export const starterSets: readonly StarterSet[] = [
  { id: 'metro60', nameKey: 'setMetro60', balls: [{ bpm: 60, material: BELL }] },
  { id: 'metro90', nameKey: 'setMetro90', balls: [{ bpm: 90, material: BELL }] },
  { id: 'metro120', nameKey: 'setMetro120', balls: [{ bpm: 120, material: BELL }] },
  { id: 'metro160', nameKey: 'setMetro160', balls: [{ bpm: 160, material: BELL }] },
  { id: 'blagovest', nameKey: 'setBlagovest', balls: [{ bpm: 28, material: DEEP_BELL, note: C3 }] },
  {
    id: 'dvuzvon',
    nameKey: 'setDvuzvon',
    balls: [
      { bpm: 60, material: BELL, note: G3 },
      { bpm: 84, material: BELL, note: C5, offset: 0.5 },
    ],
  },
  {
    id: 'trezvon',
    nameKey: 'setTrezvon',
    balls: [
      { bpm: 168, material: BELL, note: C5 },
      { bpm: 192, material: BELL, note: E5, offset: 0.3 },
      { bpm: 216, material: BELL, note: G5, offset: 0.6 },
      { bpm: 240, material: BELL, note: C6, offset: 0.15 },
      { bpm: 144, material: BELL, note: G5, offset: 0.8 },
    ],
  },
  {
    id: 'perezvon',
    nameKey: 'setPerezvon',
    balls: [
      { bpm: 40, material: DEEP_BELL, note: C3 },
      { bpm: 176, material: BELL, note: C5, offset: 0 },
      { bpm: 196, material: BELL, note: E5, offset: 0.33 },
      { bpm: 212, material: BELL, note: G5, offset: 0.66 },
      { bpm: 228, material: BELL, note: C6, offset: 0.15 },
    ],
  },
  {
    id: 'greek',
    nameKey: 'setGreek',
    balls: [
      { bpm: 90, material: WOOD, note: C5 },
      { bpm: 120, material: WOOD, note: E5, offset: 0.5 },
      { bpm: 150, material: WOOD, note: G5, offset: 0.25 },
    ],
  },
  { id: 'organ', nameKey: 'setOrgan', balls: [{ bpm: 60, material: ORGAN, note: C4, voicing: MAJOR }] },
  { id: 'strings', nameKey: 'setStrings', balls: [{ bpm: 72, material: STRINGS, note: C4, voicing: MINOR }] },
  {
    // One shared tempo (a beat of about 1.75 s) with offsets in sevenths: the tune's seven
    // notes, one every quarter second.
    id: 'twinkle',
    nameKey: 'setTwinkle',
    balls: [
      { bpm: 34.29, material: BELL, note: C4, offset: 0 },
      { bpm: 34.29, material: BELL, note: C4, offset: 0.142857 },
      { bpm: 34.29, material: BELL, note: G4, offset: 0.285714 },
      { bpm: 34.29, material: BELL, note: G4, offset: 0.428571 },
      { bpm: 34.29, material: BELL, note: A4, offset: 0.571429 },
      { bpm: 34.29, material: BELL, note: A4, offset: 0.714286 },
      { bpm: 34.29, material: BELL, note: G4, offset: 0.857143 },
    ],
  },
  {
    // Multiples of 30 bpm: all eight strike together every two seconds.
    id: 'wave8',
    nameKey: 'setWave8',
    balls: [30, 60, 90, 120, 150, 180, 210, 240].map((bpm) => ({ bpm, material: BELL })),
  },
  {
    // Three strikes in every beat of a marimba, the beat itself kept by a dry click.
    id: 'triplets',
    nameKey: 'setTriplets',
    balls: [
      { bpm: 80, material: MARIMBA, note: G4, subdivision: 3, accents: [S, N, M, N] },
      { bpm: 80, material: CLICK, note: C4 },
    ],
  },
  {
    // Seven eighths felt as 2 + 2 + 3, against a deep pulse on the first of every bar.
    id: 'seven8',
    nameKey: 'setSevenEight',
    balls: [
      { bpm: 210, material: WOOD, note: C5, accents: [S, N, M, N, M, N, N] },
      { bpm: 30, material: DEEP_BELL, note: C3 },
    ],
  },
];
