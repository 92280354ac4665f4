import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import {
  lengthToFrequency,
  lengthToTone,
  pitchGrid,
  tempoToLength,
  toneToFrequency,
  toneToLength,
  transpose,
} from '../../src/sound/pitch_grid.ts';
import { voicings } from '../../src/sound/voicings.ts';

// The stage of a 1280 x 800 window.
const MIN = 160;
const MAX = 600;
const near = (actual: number, expected: number, digits = 3) =>
  assert.ok(Math.abs(actual - expected) < 0.5 * 10 ** -digits, `${actual} is not ${expected}`);

describe('the pitch grid', () => {
  test('holds the 26 pentatonic notes from C2 to C7, E5 at 659.25 as written', () => {
    const expected = [
      65.41, 73.42, 82.41, 98, 110, 130.81, 146.83, 164.81, 196, 220, 261.63, 293.66, 329.63, 392, 440,
      523.25, 587.33, 659.25, 783.99, 880, 1046.5, 1174.66, 1318.51, 1567.98, 1760, 2093,
    ];
    assert.deepEqual(
      pitchGrid.map((n) => n.frequency),
      expected,
    );
    const letters = ['C', 'D', 'E', 'G', 'A'];
    const solfege = ['Do', 'Re', 'Mi', 'Sol', 'La'];
    pitchGrid.forEach((n, k) => {
      const octave = 2 + Math.floor(k / 5);
      assert.deepEqual(n.names, { en: `${letters[k % 5]}${octave}`, es: `${solfege[k % 5]}${octave}` });
    });
  });

  test('toneToFrequency rounds halves up and clamps into the grid', () => {
    for (const [tone, hz] of [
      [25.4, 2093],
      [30, 2093],
      [-1, 65.41],
      [9.5, 261.63],
      [NaN, 65.41],
      [17, 659.25],
    ]) {
      assert.equal(toneToFrequency(tone!), hz, `tone ${tone}`);
    }
  });
});

describe('thread length and tone', () => {
  test('toneToLength places the layout example tones', () => {
    for (const [tone, length] of [
      [0, 600],
      [10, 452.566],
      [15, 369.168],
      [24, 185.71],
      [25, 160],
    ]) {
      near(toneToLength(tone!, MIN, MAX), length!);
    }
  });

  test('lengthToTone inverts toneToLength for every tone on several layouts', () => {
    for (const [min, max] of [
      [MIN, MAX],
      [40, 260],
      [100, 101],
      [300, 2000],
    ]) {
      for (let k = 0; k <= 25; k++)
        assert.equal(lengthToTone(toneToLength(k, min!, max!), min!, max!), k, `${min}..${max} tone ${k}`);
    }
  });

  test('reads threads outside the layout as the end tones, and the fresh ball as A6', () => {
    assert.equal(lengthToTone(176, MIN, MAX), 24);
    assert.equal(lengthToFrequency(176, MIN, MAX), 1760);
    assert.equal(lengthToTone(900, MIN, MAX), 0);
    assert.equal(lengthToTone(20, MIN, MAX), 25);
  });

  test('a layout whose shortest thread is not shorter than its longest maps everything to one end', () => {
    for (const [min, max] of [
      [300, 300],
      [400, 300],
    ]) {
      assert.equal(lengthToTone(250, min!, max!), 25);
      assert.equal(toneToLength(3, min!, max!), max);
      assert.equal(tempoToLength(120, min!, max!), max);
    }
  });

  test('tempoToLength hangs slow tempos long and fast ones short', () => {
    const cases = [
      [10, 600, 0],
      [60, 504.116, 7],
      [120, 400.067, 13],
      [240, 228.009, 22],
      [300, 160, 25],
      [5, 600, 0],
      [400, 160, 25],
    ];
    for (const [bpm, length, tone] of cases) {
      const l = tempoToLength(bpm!, MIN, MAX);
      near(l, length!);
      assert.equal(lengthToTone(l, MIN, MAX), tone, `${bpm} bpm`);
    }
  });
});

describe('chords', () => {
  test('are built from the fundamental without snapping to the grid', () => {
    const c4 = toneToFrequency(10);
    const chord = (index: number) =>
      voicings[index]!.intervals.map((p) => Math.round(transpose(c4, p) * 100) / 100);
    assert.deepEqual(chord(3), [261.63, 329.63, 392]);
    assert.deepEqual(chord(4), [261.63, 311.13, 392]);
  });
});
