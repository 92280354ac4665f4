import { test } from 'node:test';
import assert from 'node:assert/strict';
import { COUNT_IN, type DueStrike } from '../../../src/music/timing/due_strike.ts';
import { MAX_WINDOW, matchTake } from '../../../src/music/timing/take_match.ts';

const strike = (time: number, ball = 1, gap = false): DueStrike => ({
  time,
  ball,
  level: 'normal',
  position: 0,
  gap,
  part: null,
});

/** Ball 1 every 0.5 s, ball 2 every 0.4 s (4 against 5), from 10 s: both at 10 and 12. */
const due = [
  ...[10, 10.5, 11, 11.5, 12].map((t) => strike(t, 1)),
  ...[10, 10.4, 10.8, 11.2, 11.6, 12].map((t) => strike(t, 2)),
];

const round = (ms: number) => Math.round(ms * 1000) / 1000;

test('each onset goes to the nearest strike within half the way to its neighbour', () => {
  const cases: { name: string; onsets: number[]; hits: [number, number, number][]; extra: number[] }[] = [
    { name: 'on the beat', onsets: [10.5], hits: [[1, 10.5, 0]], extra: [] },
    { name: 'late', onsets: [10.52], hits: [[1, 10.5, 20]], extra: [] },
    { name: 'early', onsets: [10.39], hits: [[2, 10.4, -10]], extra: [] },
    // 10.4 and 10.5 are 0.1 apart: the window of each ends at 10.45.
    { name: 'just inside the later window', onsets: [10.451], hits: [[1, 10.5, -49]], extra: [] },
    { name: 'a tie goes to the earlier strike', onsets: [10.45], hits: [[2, 10.4, 50]], extra: [] },
    {
      name: 'coinciding beats of two balls are one moment, hit by one onset',
      onsets: [12.006],
      hits: [
        [1, 12, 6],
        [2, 12, 6],
      ],
      extra: [],
    },
    { name: 'beyond the cap is extra', onsets: [12 + MAX_WINDOW + 0.01], hits: [], extra: [12.16] },
    {
      name: 'of two onsets in one window the nearer is the hit',
      onsets: [10.98, 11.005],
      hits: [[1, 11, 5]],
      extra: [10.98],
    },
    { name: 'no strikes: every onset is extra', onsets: [], hits: [], extra: [] },
  ];
  for (const c of cases) {
    const m = matchTake(due, c.onsets);
    assert.deepEqual(
      m.hits.map((h) => [h.strike.ball, h.strike.time, round(h.offsetMs)]),
      c.hits,
      c.name,
    );
    assert.deepEqual(m.extra.map(round), c.extra.map(round), c.name);
  }
});

test('strikes left without an onset are missed; unfollowed balls are no targets', () => {
  const onsets = [10.001, 10.502, 11.003, 11.498, 12.0];
  const all = matchTake(due, onsets);
  assert.deepEqual(
    all.missed.map((s) => [s.ball, s.time]),
    [
      [2, 10.4],
      [2, 10.8],
      [2, 11.2],
      [2, 11.6],
    ],
  );
  assert.deepEqual(all.extra, []);
  // Following ball 2 alone, its windows reach 0.15 s either side: ball 1's beats played at
  // 10.502 and 11.498 are ball 2's 10.4 and 11.6 played late and early; 11.003 is no one's.
  const onlyTwo = matchTake(due, onsets, [2]);
  assert.deepEqual(
    onlyTwo.hits.map((h) => [h.strike.time, round(h.offsetMs)]),
    [
      [10, 1],
      [10.4, 102],
      [11.6, -102],
      [12, 0],
    ],
  );
  assert.deepEqual(onlyTwo.extra, [11.003]);
  assert.deepEqual(
    onlyTwo.missed.map((s) => s.time),
    [10.8, 11.2],
  );
});

test("the count-in's clicks take onsets but are never missed; rests are due like any beat", () => {
  const clicks = [strike(9, COUNT_IN), strike(9.5, COUNT_IN), strike(10.5, 1, true)];
  const m = matchTake([...clicks, strike(10, 1)], [9.01, 10.49]);
  assert.deepEqual(
    m.hits.map((h) => [h.strike.ball, h.strike.gap, round(h.offsetMs)]),
    [
      [COUNT_IN, false, 10],
      [1, true, -10],
    ],
  );
  assert.deepEqual(
    m.missed.map((s) => s.time),
    [10],
  );
  assert.deepEqual(m.extra, []);
});

test('bad input: times that are not finite are dropped, never matched', () => {
  const m = matchTake([strike(Number.NaN), strike(1)], [Number.NaN, Number.POSITIVE_INFINITY, 1.01]);
  assert.equal(m.hits.length, 1);
  assert.deepEqual(m.extra, []);
  assert.deepEqual(m.missed, []);
});
