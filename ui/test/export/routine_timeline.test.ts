import { test } from 'node:test';
import assert from 'node:assert/strict';
import { routineTimeline, type PartShape } from '../../src/export/routine_timeline.ts';

const shape = (length: PartShape['length'], bar: number, countIn = 0, leadOffset = 0): PartShape => ({
  length,
  bar,
  countIn,
  leadOffset,
});

test('parts follow each other on the lead ball bar lines, count-ins before beat 0, open parts for the bars given', () => {
  const parts = [
    // Two bars of 2 s from the track's first sample.
    shape({ kind: 'bars', bars: 2 }, 2),
    // A bar of count-in, the lead's first beat a quarter second after beat 0, then the first
    // bar line a minute or more after it: 5.75 + 43 * 1.4.
    shape({ kind: 'minutes', minutes: 1 }, 1.4, 1.5, 0.25),
    shape({ kind: 'open' }, 2.5),
  ];
  const timeline = routineTimeline(parts, 3);
  assert.ok(timeline.ok);
  const expected = [
    { from: 0, beatZero: 0, until: 4 },
    { from: 4, beatZero: 5.5, until: 5.75 + 43 * 1.4 },
    { from: 5.75 + 43 * 1.4, beatZero: 5.75 + 43 * 1.4, until: 5.75 + 43 * 1.4 + 7.5 },
  ];
  assert.equal(timeline.value.length, expected.length, 'one span per part');
  timeline.value.forEach((span, i) => {
    for (const key of ['from', 'beatZero', 'until'] as const)
      assert.ok(Math.abs(span[key] - expected[i]![key]) < 1e-9, `part ${i} ${key}: ${span[key]}`);
  });
});

test('a routine that cannot be rendered whole is refused with its reason', () => {
  const cases: [PartShape[], number | null, RegExp][] = [
    [[], 3, /no part/],
    [[shape({ kind: 'bars', bars: 1 }, 2), shape({ kind: 'open' }, 2)], null, /open part/],
    [[shape({ kind: 'bars', bars: 1 }, Number.NaN)], 3, /no ball swings/],
  ];
  for (const [parts, openBars, reason] of cases) {
    const timeline = routineTimeline(parts, openBars);
    assert.ok(!timeline.ok && reason.test(timeline.message), JSON.stringify(timeline));
  }
});
