import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { beatKey, beatNotes } from '../../src/sound/beat_notes.ts';

const C3 = 130.81;
const semitones = (notes: { frequencies: readonly number[] }) =>
  notes.frequencies.map((f) => Math.round(12 * Math.log2(f / C3) * 1e6) / 1e6);

describe('beatNotes', () => {
  test('applies the accent setting only to the first beat of a bar', () => {
    const triad = { material: 5, fundamental: C3, intervals: [0, 4, 7] };
    // [accent, accented, strong, semitones]
    const cases = [
      ['soft', true, true, [0, 4, 7]],
      ['soft', false, false, [0, 4, 7]],
      ['ring', true, true, [12, 16, 19]],
      ['ring', false, false, [0, 4, 7]],
      ['off', true, false, [0, 4, 7]],
      ['off', false, false, [0, 4, 7]],
    ] as const;
    for (const [accent, accented, strong, expected] of cases) {
      const notes = beatNotes(triad, accented, accent, 2.2);
      assert.equal(notes.strong, strong, `${accent}, accented ${accented}`);
      assert.deepEqual(semitones(notes), expected, `${accent}, accented ${accented}`);
    }
  });

  test('plays a chord at 1/sqrt(n) a note, and an empty voicing as one note at full level', () => {
    for (const [intervals, count] of [
      [[], 1],
      [[0], 1],
      [[0, 7], 2],
      [[0, 4, 7], 3],
      [[0, 4, 7, 11], 4],
    ] as const) {
      const notes = beatNotes({ material: 8, fundamental: C3, intervals }, false, 'soft', 1);
      assert.equal(notes.frequencies.length, count);
      assert.ok(Math.abs(notes.gain - 1 / Math.sqrt(count)) < 1e-12, `${count} notes`);
    }
  });

  test('lifts the Octave voicing to 12 and 24 semitones on a "ring" accent', () => {
    assert.deepEqual(
      semitones(beatNotes({ material: 1, fundamental: C3, intervals: [0, 12] }, true, 'ring', 1)),
      [12, 24],
    );
  });
});

describe('beatKey', () => {
  test('tells apart beats that sound different and only those', () => {
    const tone = { material: 5, fundamental: C3, intervals: [0, 4, 7] };
    const base = beatKey(beatNotes(tone, false, 'soft', 1));
    assert.equal(beatKey(beatNotes({ ...tone, intervals: [0, 4, 7] }, false, 'soft', 1)), base);
    assert.equal(beatKey(beatNotes(tone, true, 'off', 1)), base, 'an accent that is off changes nothing');
    const different = [
      beatNotes(tone, true, 'soft', 1),
      beatNotes({ ...tone, material: 6 }, false, 'soft', 1),
      beatNotes({ ...tone, fundamental: 146.83 }, false, 'soft', 1),
      beatNotes(tone, false, 'soft', 2),
      beatNotes({ ...tone, intervals: [0, 3, 7] }, false, 'soft', 1),
      beatNotes({ ...tone, intervals: [0, 4] }, false, 'soft', 1),
    ].map(beatKey);
    assert.equal(new Set([base, ...different]).size, different.length + 1);
  });
});
