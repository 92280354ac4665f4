// Chord voicings: each beat sounds the note plus these intervals, in semitones.

import { clampIndex } from '../shared/numbers.ts';

export interface Voicing {
  readonly intervals: readonly number[];
  readonly names: { readonly en: string; readonly es: string };
}

export const voicings: readonly Voicing[] = [
  { intervals: [0], names: { en: 'Single', es: 'Nota' } },
  { intervals: [0, 12], names: { en: 'Octave', es: 'Octava' } },
  { intervals: [0, 7, 12], names: { en: 'Power', es: 'Quinta' } },
  { intervals: [0, 4, 7], names: { en: 'Major', es: 'Mayor' } },
  { intervals: [0, 3, 7], names: { en: 'Minor', es: 'Menor' } },
  { intervals: [0, 5, 7], names: { en: 'Sus4', es: 'Sus4' } },
];

export const VOICING_MAX = voicings.length - 1;

/** Any value as a voicing index: non-finite gives 0, else rounded and clamped to 0..5. */
export function clampVoicing(value: unknown): number {
  return clampIndex(value, 0, VOICING_MAX);
}

export function voicingIntervals(index: number): readonly number[] {
  return (voicings[index] ?? voicings[0]!).intervals;
}
