// Between a beat and its notes: the pendulum's chord, the chord gain and the accent. Pure, so
// the engine can tell two identical beats apart from two different ones before building either.

import type { AccentStyle, SoundTone } from './sound_types.ts';

/** Everything that decides how one beat of one pendulum sounds. */
export interface BeatNotes {
  readonly material: number;
  /** Hz, one per note of the chord, in voicing order. */
  readonly frequencies: readonly number[];
  readonly strong: boolean;
  readonly ringLength: number;
  /** The chord gain every note is played at: 1 / sqrt(number of notes). */
  readonly gain: number;
}

/** One beat as notes: an empty voicing is a single note; "ring" lifts an accented beat an octave. */
export function beatNotes(
  tone: SoundTone,
  accented: boolean,
  accent: AccentStyle,
  ringLength: number,
): BeatNotes {
  const intervals = tone.intervals.length > 0 ? tone.intervals : [0];
  const octave = accented && accent === 'ring' ? 12 : 0;
  return {
    material: tone.material,
    frequencies: intervals.map((interval) => tone.fundamental * 2 ** ((interval + octave) / 12)),
    strong: accented && accent !== 'off',
    ringLength,
    gain: 1 / Math.sqrt(intervals.length),
  };
}

/** Two beats with the same key sound the same, sample for sample, given the same recordings. */
export function beatKey(notes: BeatNotes): string {
  return `${notes.material}|${notes.strong ? 1 : 0}|${notes.ringLength}|${notes.gain}|${notes.frequencies.join(',')}`;
}
