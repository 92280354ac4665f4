// The classic metronome scale and its Italian tempo names, and the rule that turns any typed
// tempo into a whole favourite tempo. Pure functions, no state.

import { clampTempo, clampWholeTempo } from '../shared/ranges.ts';

/** 39 marks, ascending: steps of 2 up to 60, 3 up to 72, 4 up to 120, 6 up to 144, 8 up to 208. */
export const tempoMarks: readonly number[] = [
  40, 42, 44, 46, 48, 50, 52, 54, 56, 58, 60, 63, 66, 69, 72, 76, 80, 84, 88, 92, 96, 100, 104, 108, 112, 116,
  120, 126, 132, 138, 144, 152, 160, 168, 176, 184, 192, 200, 208,
];

const FIRST_MARK = tempoMarks[0]!;
const LAST_MARK = tempoMarks[tempoMarks.length - 1]!;

/** The nearest mark, a tie going to the lower one; at or beyond the scale's ends only clamped to 1..300. */
export function snapToTempoMark(tempo: number): number {
  if (tempo <= FIRST_MARK || tempo >= LAST_MARK) return clampTempo(tempo);
  let best = FIRST_MARK;
  let bestDistance = Math.abs(tempo - best);
  for (const mark of tempoMarks) {
    const distance = Math.abs(tempo - mark);
    if (distance < bestDistance) {
      best = mark;
      bestDistance = distance;
    }
  }
  return best;
}

/** Bands by their lowest tempo, fastest first; below every band is "Larghissimo". */
const tempoBands: readonly (readonly [number, string])[] = [
  [200, 'Prestissimo'],
  [176, 'Presto'],
  [172, 'Vivace'],
  [156, 'Allegro'],
  [120, 'Allegretto'],
  [108, 'Moderato'],
  [76, 'Andante'],
  [66, 'Adagio'],
  [60, 'Larghetto'],
  [40, 'Largo'],
  [20, 'Grave'],
];

/** The Italian name of the band holding the tempo; the same words in every language. */
export function tempoMarkName(tempo: number): string {
  for (const [lowest, name] of tempoBands) {
    if (tempo >= lowest) return name;
  }
  return 'Larghissimo';
}

/** A favourite or typed tempo as a whole tempo: rounded halves upward, clamped to 1..300; not a finite number gives 1. */
export function clampPresetTempo(value: unknown): number {
  return clampWholeTempo(value);
}
