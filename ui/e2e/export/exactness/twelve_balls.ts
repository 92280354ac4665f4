// The twelve-ball scene the exactness test and bench judge: every material but the deep bell,
// the dry click (12) leading in halves, the gong (11) ringing longest under the
// organ's own accented bar (ball 2), subdivisions of 2, 3 and 4 on three balls in four, fixed
// notes, and accents that lift the bar's first beat an octave. Tempi and offsets are the caller's.

import type { ExportScene } from '../../../src/export/export_request.ts';
import type { BeatLevel } from '../../../src/music/rhythm.ts';

const MATERIALS = [12, 11, 5, 0, 7, 1, 3, 9, 6, 10, 2, 8];
const ACCENTS: BeatLevel[] = [3, 1, 2, 0, 1];

/** Ball i at `bpm(i)`, its beat 0 `offset(i)` beats after the lead ball's. */
export function twelveBalls(bpm: (i: number) => number, offset: (i: number) => number): ExportScene {
  const entries = MATERIALS.map((material, i) => ({
    x: (i + 0.5) / 12,
    length: 0.3,
    material,
    note: 2 + ((i * 5) % 14),
    bpm: bpm(i),
    playing: true as const,
    seq: i + 1,
    ...(i > 0 ? { offset: offset(i) } : {}),
    ...(i === 0 ? { subdivision: 2 } : i % 4 ? { subdivision: 1 + (i % 4) } : {}),
    ...(i === 2 ? { accents: ACCENTS } : {}),
  }));
  return { entries, settings: { musical: true, measure: 4, accent: 'ring' } };
}
