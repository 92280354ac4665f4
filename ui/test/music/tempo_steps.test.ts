import { test } from 'node:test';
import assert from 'node:assert/strict';
import { stepTempo } from '../../src/music/tempo_steps.ts';

test('a key step gives a whole tempo within 1..300', () => {
  const cases: readonly [number, number, number][] = [
    [120, 1, 121],
    [120, -1, 119],
    [120, 10, 130],
    [120.4, 1, 121],
    [120.6, -1, 120],
    [1, -1, 1],
    [1, -10, 1],
    [300, 1, 300],
    [295, 10, 300],
    [NaN, 1, 2],
  ];
  for (const [bpm, step, expected] of cases)
    assert.equal(stepTempo(bpm, step, false), expected, `${bpm} ${step}`);
});

test('in musical mode a step lands on a classic mark and never stays put or turns back', () => {
  const cases: readonly [number, number, number][] = [
    [120, 1, 126],
    [120, -1, 116],
    [126, 10, 138],
    [120, -10, 108],
    [121, 1, 126],
    [121, -1, 120],
    [200, 1, 208],
    [208, 1, 209],
    [40, -1, 39],
    [41, 1, 42],
    [30, 1, 31],
    [300, 1, 300],
  ];
  for (const [bpm, step, expected] of cases)
    assert.equal(stepTempo(bpm, step, true), expected, `${bpm} ${step}`);
});
