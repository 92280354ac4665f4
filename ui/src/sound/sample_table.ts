// The recordings of the eight sampled materials, pitched by playback rate (pitch and speed
// change together). Pure lookups; decoding lives with the engine.

import { clamp } from '../shared/numbers.ts';

export interface SampleRef {
  /** Page-relative address of the recording. */
  readonly url: string;
  /** Hz at which the recording sounds when played at rate 1. */
  readonly root: number;
}

function sample(name: string, root: number): SampleRef {
  return { url: `./samples/${name}.wav`, root };
}

/** Indexed by material; Glass, Organ, Reed, Strings and Click have no recording. */
export const sampleTable: readonly (SampleRef | null)[] = [
  sample('woodblock', 523.25),
  sample('bell', 1046.5),
  null,
  sample('triangle', 1046.5),
  sample('deep-bell', 89.2),
  null,
  null,
  null,
  sample('marimba', 130.81),
  sample('cowbell', 523.25),
  sample('timpani', 130.81),
  sample('gong', 99),
  null,
];

export const MIN_RATE = 0.06;
export const MAX_RATE = 1.8;

/** The playback rate that sounds `frequency` from a recording of root `root`. */
export function playbackRate(frequency: number, root: number): number {
  return clamp(frequency / root, MIN_RATE, MAX_RATE);
}

/**
 * A recording slowed by more than an octave loses its attack, so a noise burst restores it;
 * exactly an octave down still has one.
 */
export function slowedPastOctave(rate: number): boolean {
  return rate < 0.5;
}
