// One part of a routine as stored and as a file holds it: how long it lasts and at what share
// of its scheme's tempos. The scheme itself is a name in the store and a whole scheme in a file;
// the reader of each brings its own.

import { PART_TEMPO_MAX, PART_TEMPO_MIN, type PartLength } from '../music/practice/routine_steps.ts';
import { clampIndex } from '../shared/numbers.ts';
import { isFiniteNumber } from './storage_access.ts';

export { PART_TEMPO_MAX, PART_TEMPO_MIN, type PartLength };

export const PART_BARS_MAX = 999;
export const PART_MINUTES_MAX = 600;
export const PART_TEMPO_DEFAULT = 100;

export interface PartTiming {
  length: PartLength;
  /** Percent of every ball's tempo, 50..150. */
  tempo: number;
}

/**
 * The length and tempo of a part record: `bars` wins over `minutes`; a count that is not a
 * finite number leaves the part open; counts are whole and at least 1; a missing or bad tempo
 * is 100 %.
 */
export function partTimingFromRecord(record: Record<string, unknown>): PartTiming {
  const { bars, minutes, tempo } = record;
  const length: PartLength = isFiniteNumber(bars)
    ? { kind: 'bars', bars: clampIndex(bars, 1, PART_BARS_MAX) }
    : isFiniteNumber(minutes)
      ? { kind: 'minutes', minutes: clampIndex(minutes, 1, PART_MINUTES_MAX) }
      : { kind: 'open' };
  return { length, tempo: clampIndex(tempo, PART_TEMPO_MIN, PART_TEMPO_MAX, PART_TEMPO_DEFAULT) };
}

/** The record's fields for a part's timing, in the order they are written (after `scheme`). */
export function partTimingFields(timing: PartTiming): { bars?: number; minutes?: number; tempo: number } {
  const { length, tempo } = timing;
  if (length.kind === 'bars') return { bars: length.bars, tempo };
  if (length.kind === 'minutes') return { minutes: length.minutes, tempo };
  return { tempo };
}
