import { test } from 'node:test';
import assert from 'node:assert/strict';
import { clamp, clampIndex, roundHalfUp } from '../src/shared/numbers.ts';

test('halves round upward and indices come out as plain integers in range', () => {
  assert.deepEqual([2.5, -2.5, 0.49, -0.5].map(roundHalfUp), [3, -2, 0, -0]);
  assert.ok(Object.is(clampIndex(-0.3, 0, 5), 0));
  assert.deepEqual(
    [7, 2.5, -1, NaN, Infinity, '3', null].map((v) => clampIndex(v, 0, 5)),
    [5, 3, 0, 0, 0, 0, 0],
  );
  assert.ok(Number.isNaN(clamp(NaN, 0, 1)));
});
