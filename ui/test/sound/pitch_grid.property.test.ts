// The rules between thread length, tone and pitch hold for any numbers, not only the layout's.

import { test } from 'node:test';
import assert from 'node:assert/strict';
import fc from 'fast-check';
import {
  TONE_MAX,
  clampTone,
  lengthToTone,
  pitchGrid,
  tempoToLength,
  toneToFrequency,
  toneToLength,
} from '../../src/sound/pitch_grid.ts';

const anyNumber = fc.oneof(
  fc.double(),
  fc.constantFrom(Number.NaN, Infinity, -Infinity, -0, 12.5, -0.5),
  fc.integer({ min: -40, max: 40 }),
);
// A shortest and a longest thread of a window of any size, the shortest strictly shorter.
const range = fc
  .tuple(fc.double({ min: 1, max: 5000, noNaN: true }), fc.double({ min: 1, max: 5000, noNaN: true }))
  .filter(([a, b]) => Math.abs(a - b) > 1e-6)
  .map(([a, b]) => ({ min: Math.min(a, b), max: Math.max(a, b) }));
const frequencies = pitchGrid.map((note) => note.frequency);

test('any value is a whole tone of the grid, and sounds one of its pitches', () => {
  fc.assert(
    fc.property(fc.oneof(anyNumber, fc.anything()), (value) => {
      const tone = clampTone(value);
      assert.ok(Number.isInteger(tone) && tone >= 0 && tone <= TONE_MAX, String(tone));
      assert.ok(Object.is(tone, Math.abs(tone)), 'no -0');
      assert.ok(frequencies.includes(toneToFrequency(value as number)));
    }),
  );
});

test('a longer thread never sounds higher', () => {
  fc.assert(
    fc.property(range, anyNumber, anyNumber, ({ min, max }, a, b) => {
      fc.pre(!Number.isNaN(a) && !Number.isNaN(b));
      const [shorter, longer] = a <= b ? [a, b] : [b, a];
      assert.ok(lengthToTone(shorter, min, max) >= lengthToTone(longer, min, max));
    }),
  );
});

test('a tone placed as a length lies within the range and reads back as the same tone', () => {
  fc.assert(
    fc.property(range, anyNumber, ({ min, max }, tone) => {
      const length = toneToLength(tone, min, max);
      assert.ok(
        length >= min * (1 - 1e-12) && length <= max * (1 + 1e-12),
        `${length} outside ${min}..${max}`,
      );
      assert.equal(lengthToTone(length, min, max), clampTone(tone));
    }),
  );
});

test('a faster tempo never hangs a longer thread, and every tempo hangs one within the range', () => {
  fc.assert(
    fc.property(range, anyNumber, anyNumber, ({ min, max }, a, b) => {
      fc.pre(!Number.isNaN(a) && !Number.isNaN(b));
      const [slower, faster] = a <= b ? [a, b] : [b, a];
      const slow = tempoToLength(slower, min, max);
      const fast = tempoToLength(faster, min, max);
      assert.ok(fast <= slow * (1 + 1e-12));
      for (const length of [slow, fast])
        assert.ok(length >= min * (1 - 1e-12) && length <= max * (1 + 1e-12));
    }),
  );
});
