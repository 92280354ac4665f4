// The records the sound modules and their callers share, kept apart so that no sound module has
// to import the engine to name them.

/** What the first beat of a bar does: an octave up and strong, strong only, or nothing. */
export type AccentStyle = 'ring' | 'soft' | 'off';

/** What a sounding pendulum is registered with. */
export interface SoundTone {
  /** Material index 0..12. */
  readonly material: number;
  /** Hz, the pendulum's note. */
  readonly fundamental: number;
  /** Semitones above the fundamental; empty counts as a single note. */
  readonly intervals: readonly number[];
}
