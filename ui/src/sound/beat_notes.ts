// Between a beat and its notes: the pendulum's chord, the chord gain and the accent. Pure, so
// the engine can tell two identical beats apart from two different ones before building either.

import { strikeKind } from '../core/strike_marks.ts';
import { recordingRate } from './own/own_voice.ts';
import { slowedPastOctave } from './sample_table.ts';
import type { AccentStyle, SoundTone } from './sound_types.ts';
import { voiceModel } from './voice_models.ts';
import { glassLength, recordingOf, type VoiceBus } from './voices.ts';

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

/** A subdivision sounds about 12 dB below a normal beat. */
export const SUBDIVISION_GAIN = 0.25;
/** A medium beat is struck as a strong one at this share of its level: between strong and normal. */
export const MEDIUM_GAIN = 0.8;

/**
 * One strike as notes, by the mark the schedule handed out with it: a strong beat as an
 * accented one, a medium one between that and normal (like every beat when accents are off),
 * a subdivision as the chord's root alone, quieter, never an accent.
 */
export function strikeNotes(
  tone: SoundTone,
  mark: number,
  accent: AccentStyle,
  ringLength: number,
): BeatNotes {
  const kind = strikeKind(mark);
  if (kind === 'subdivision') {
    return {
      material: tone.material,
      frequencies: [tone.fundamental],
      strong: false,
      ringLength,
      gain: SUBDIVISION_GAIN,
    };
  }
  if (kind === 'medium' && accent !== 'off') {
    const strong = beatNotes(tone, true, 'soft', ringLength);
    return { ...strong, gain: strong.gain * MEDIUM_GAIN };
  }
  return beatNotes(tone, kind === 'strong', accent, ringLength);
}

/** The playback rate of each note of a beat that plays `recording`. */
export function recordingRates(notes: BeatNotes, recording?: AudioBuffer): number[] {
  return notes.frequencies.map((f) => recordingRate(notes.material, recording, f));
}

/**
 * Two beats with the same key share one rendering, given the same recordings. A key holds only
 * what its rendering is made from: a recording is rendered at its rates alone (its level and its
 * ring's envelope are applied when it is struck), so strength and chord gain count only where a
 * burst is mixed in; Glass counts its ring only as far as it rings; the partials ignore the ring.
 */
export function beatKey(notes: BeatNotes, buffers: VoiceBus['buffers']): string {
  const { material, strong, gain, frequencies } = notes;
  const recording = recordingOf({ buffers }, material);
  if (recording) {
    const rates = recordingRates(notes, recording);
    const burst = rates.some(slowedPastOctave) ? `${strong ? 'strong' : 'weak'}@${gain}` : '-';
    return `recording|${material}|${burst}|${rates.join(',')}`;
  }
  const model = voiceModel(material);
  const glass = model.glass ? `|${glassLength(notes.ringLength)}` : '';
  // A voice of the strike alone has no pitch: every note of it renders alike.
  const pitches = model.glass || model.partials.length > 0 ? frequencies.join(',') : `${frequencies.length}`;
  return `voice|${material}|${strong ? 1 : 0}|${gain}${glass}|${pitches}`;
}
