// A tempo moved by a step from the keyboard. The result is a whole tempo, as a typed one is;
// in musical mode it lands on a classic mark, as a released drag does, and always moves in the
// step's direction, so holding a key walks up or down the scale instead of snapping back.

import { roundHalfUp } from '../shared/numbers.ts';
import { clampTempo } from '../shared/ranges.ts';
import { snapToTempoMark, tempoMarks } from './tempo_marks.ts';

export function stepTempo(bpm: number, step: number, musical: boolean): number {
  const base = Number.isFinite(bpm) ? roundHalfUp(bpm) : 1;
  const plain = clampTempo(base + (Number.isFinite(step) ? step : 0));
  if (!musical || step === 0) return plain;
  const snapped = snapToTempoMark(plain);
  if (step > 0 && snapped <= bpm) return tempoMarks.find((mark) => mark > bpm) ?? plain;
  if (step < 0 && snapped >= bpm) return markBelow(bpm) ?? plain;
  return snapped;
}

function markBelow(bpm: number): number | undefined {
  for (let i = tempoMarks.length - 1; i >= 0; i--) if (tempoMarks[i]! < bpm) return tempoMarks[i];
  return undefined;
}
