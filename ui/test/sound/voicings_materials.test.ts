import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { clampVoicing, voicingIntervals, voicings } from '../../src/sound/voicings.ts';
import { clampMaterial } from '../../src/sound/materials.ts';

describe('voicings', () => {
  test('are the six chords, in order', () => {
    assert.deepEqual(
      voicings.map((v) => [v.names.en, v.names.es, v.intervals]),
      [
        ['Single', 'Nota', [0]],
        ['Octave', 'Octava', [0, 12]],
        ['Power', 'Quinta', [0, 7, 12]],
        ['Major', 'Mayor', [0, 4, 7]],
        ['Minor', 'Menor', [0, 3, 7]],
        ['Sus4', 'Sus4', [0, 5, 7]],
      ],
    );
  });

  test('an index without an entry sounds as a single note', () => {
    assert.deepEqual(voicingIntervals(9), [0]);
  });
});

describe('index clamps', () => {
  const hostile: unknown[] = [NaN, Infinity, -Infinity, '3', null, undefined, {}];
  test('clampVoicing rounds halves up and clamps to 0..5; anything not a finite number is 0', () => {
    for (const [value, index] of [
      [7, 5],
      [2.5, 3],
      [-0.6, 0],
      [-1, 0],
      [4.49, 4],
    ])
      assert.equal(clampVoicing(value), index, `${value}`);
    for (const value of hostile) assert.equal(clampVoicing(value), 0, String(value));
  });

  test('clampMaterial rounds halves up and clamps to 0..12 (12 the dry Click); anything not a finite number is 0', () => {
    for (const [value, index] of [
      [12, 12],
      [13, 12],
      [-3, 0],
      [2.5, 3],
      [11.4, 11],
      [7, 7],
    ])
      assert.equal(clampMaterial(value), index, `${value}`);
    for (const value of hostile) assert.equal(clampMaterial(value), 0, String(value));
  });
});
