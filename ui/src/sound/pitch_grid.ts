// The 26 notes of the C major pentatonic scale from C2 to C7 and the maps between thread
// length, tone and frequency. Longer threads sound lower; equal tone steps are equal steps
// of length^1.5. Pure functions of their arguments.

import { clamp, clampIndex } from '../shared/numbers.ts';

export interface GridNote {
  readonly frequency: number;
  readonly names: { readonly en: string; readonly es: string };
}

function note(frequency: number, en: string, es: string): GridNote {
  return { frequency, names: { en, es } };
}

/** Equal-tempered pitches to two decimals, except E5, which stands at 659.25. */
export const pitchGrid: readonly GridNote[] = [
  note(65.41, 'C2', 'Do2'),
  note(73.42, 'D2', 'Re2'),
  note(82.41, 'E2', 'Mi2'),
  note(98, 'G2', 'Sol2'),
  note(110, 'A2', 'La2'),
  note(130.81, 'C3', 'Do3'),
  note(146.83, 'D3', 'Re3'),
  note(164.81, 'E3', 'Mi3'),
  note(196, 'G3', 'Sol3'),
  note(220, 'A3', 'La3'),
  note(261.63, 'C4', 'Do4'),
  note(293.66, 'D4', 'Re4'),
  note(329.63, 'E4', 'Mi4'),
  note(392, 'G4', 'Sol4'),
  note(440, 'A4', 'La4'),
  note(523.25, 'C5', 'Do5'),
  note(587.33, 'D5', 'Re5'),
  note(659.25, 'E5', 'Mi5'),
  note(783.99, 'G5', 'Sol5'),
  note(880, 'A5', 'La5'),
  note(1046.5, 'C6', 'Do6'),
  note(1174.66, 'D6', 'Re6'),
  note(1318.51, 'E6', 'Mi6'),
  note(1567.98, 'G6', 'Sol6'),
  note(1760, 'A6', 'La6'),
  note(2093, 'C7', 'Do7'),
];

export const TONE_MAX = pitchGrid.length - 1;

/** A tone index from any number: rounded (halves upward) and clamped to 0..25; NaN gives 0. */
export function clampTone(tone: unknown): number {
  return clampIndex(tone, 0, TONE_MAX);
}

export function lengthToTone(length: number, minLength: number, maxLength: number): number {
  if (!(maxLength > minLength)) return TONE_MAX;
  const l = clamp(length, minLength, maxLength);
  const top = maxLength ** 1.5;
  const fraction = (top - l ** 1.5) / (top - minLength ** 1.5);
  return clampTone(fraction * TONE_MAX);
}

export function toneToLength(tone: number, minLength: number, maxLength: number): number {
  const k = clampTone(tone);
  if (!(maxLength > minLength)) return maxLength;
  const top = maxLength ** 1.5;
  const p = top - (k / TONE_MAX) * (top - minLength ** 1.5);
  // The subtraction loses a few bits on a long range: the ends must stay inside it.
  return clamp(p ** (2 / 3), minLength, maxLength);
}

export function toneToFrequency(tone: number): number {
  return pitchGrid[clampTone(tone)]!.frequency;
}

export function lengthToFrequency(length: number, minLength: number, maxLength: number): number {
  return toneToFrequency(lengthToTone(length, minLength, maxLength));
}

/** 10 bpm and slower hang longest, 300 shortest; sqrt(length) falls linearly with tempo. */
export function tempoToLength(bpm: number, minLength: number, maxLength: number): number {
  if (!(maxLength > minLength)) return maxLength;
  const r = (clamp(bpm, 10, 300) - 10) / 290;
  const s = Math.sqrt(maxLength) - r * (Math.sqrt(maxLength) - Math.sqrt(minLength));
  return s * s;
}

/** The frequency `semitones` above `frequency`; chord notes are not snapped to the grid. */
export function transpose(frequency: number, semitones: number): number {
  return frequency * 2 ** (semitones / 12);
}
