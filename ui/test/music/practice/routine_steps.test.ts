import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
  barLinesBetween,
  leadBall,
  leadBarBeats,
  scaledTempo,
  tempoScale,
  partEndsAt,
  partLeft,
  routineMove,
  stepPart,
  type StepPart,
} from '../../../src/music/practice/routine_steps.ts';

const bars = (n: number): StepPart => ({ length: { kind: 'bars', bars: n }, missing: false });
const minutes = (n: number): StepPart => ({ length: { kind: 'minutes', minutes: n }, missing: false });
const open: StepPart = { length: { kind: 'open' }, missing: false };
const gone = (part: StepPart): StepPart => ({ ...part, missing: true });
// A bar every 2 s from t = 10 (a 4-beat bar at 120 BPM), as the lead ball would give them.
const lines = Array.from({ length: 200 }, (_, k) => 10 + 2 * k);

test('Next and Previous skip missing schemes, and wrap round only when the routine loops', () => {
  const parts = [bars(2), gone(bars(2)), minutes(1), gone(open)];
  const cases: [number, 1 | -1, boolean, number | null][] = [
    [-1, 1, false, 0],
    [0, 1, false, 2],
    [2, 1, false, null],
    [2, 1, true, 0],
    [2, -1, false, 0],
    [0, -1, false, null],
    [0, -1, true, 2],
  ];
  for (const [from, direction, loop, expected] of cases) {
    assert.equal(stepPart(parts, from, direction, loop), expected, `${from} ${direction} loop ${loop}`);
  }
  assert.equal(stepPart([gone(open), gone(bars(1))], -1, 1, true), null);
  assert.equal(stepPart([], -1, 1, true), null);
});

test('a part ends on a bar line of the lead ball: the Nth after it began, or the first once its minutes are up', () => {
  const cases: [StepPart, number, number | null][] = [
    [bars(1), 10, 12],
    [bars(4), 10, 18],
    [bars(4), 11, 18], // begun between bar lines (Play), its first bar is the one under way
    [minutes(1), 10, 70],
    [minutes(1), 11, 72], // 71 s is inside a bar: the next part waits for its end
    [open, 10, null],
    [bars(500), 10, null], // the lines handed in do not reach that far yet
  ];
  for (const [part, startedAt, expected] of cases) {
    assert.equal(
      partEndsAt(part.length, startedAt, lines),
      expected,
      `${JSON.stringify(part.length)} from ${startedAt}`,
    );
  }
});

test('what is left counts bars begun and seconds gone', () => {
  assert.deepEqual(partLeft(bars(4).length, 10, 10, lines), { bars: 4 });
  assert.deepEqual(partLeft(bars(4).length, 10, 13.5, lines), { bars: 3 });
  assert.deepEqual(partLeft(bars(4).length, 10, 30, lines), { bars: 0 });
  assert.deepEqual(partLeft(minutes(2).length, 10, 40, lines), { seconds: 90 });
  assert.deepEqual(partLeft(minutes(2).length, 10, 400, lines), { seconds: 0 });
  assert.equal(partLeft(open.length, 10, 40, lines), null);
});

test('a playing routine moves on at the bar line, skips a missing scheme, loops or ends', () => {
  const parts = [bars(2), gone(bars(8)), minutes(1)];
  const first = { part: 0, startedAt: 10 };
  assert.deepEqual(routineMove(parts, false, first, 13.9, lines), { kind: 'stay' });
  assert.deepEqual(routineMove(parts, false, first, 14, lines), {
    kind: 'next',
    place: { part: 2, startedAt: 14 },
  });
  const last = { part: 2, startedAt: 14 };
  assert.deepEqual(routineMove(parts, false, last, 73.9, lines), { kind: 'stay' });
  assert.deepEqual(routineMove(parts, false, last, 74, lines), { kind: 'end', at: 74 });
  assert.deepEqual(routineMove(parts, true, last, 80, lines), {
    kind: 'next',
    place: { part: 0, startedAt: 74 },
  });
  assert.deepEqual(routineMove([open, bars(1)], true, { part: 0, startedAt: 10 }, 1e6, lines), {
    kind: 'stay',
  });
});

test('the lead ball is the swinging ball with the lowest seq; its bar lines follow its tempo and bar', () => {
  const balls = [
    { sounding: true, seq: 5, start: 0, bpm: 60 },
    { sounding: false, seq: 1, start: 0, bpm: 60 },
    { sounding: true, seq: 3, start: 1.5, bpm: 90 },
  ];
  assert.equal(leadBall(balls), balls[2]);
  assert.equal(leadBall([balls[1]!]), null);
  // 3 beats at 90 BPM: a bar every 2 s from 1.5.
  assert.deepEqual(barLinesBetween(balls[2]!, 3, 2, 8), [3.5, 5.5, 7.5]);
  assert.deepEqual(barLinesBetween(balls[2]!, 3, 0, 1.5), [1.5]);
  assert.deepEqual(barLinesBetween({ ...balls[2]!, bpm: 0 }, 3, 0, 10), []);
  // Its own accent pattern sets its bar; without one (or an empty one) the global rule does.
  assert.equal(leadBarBeats({ ...balls[2]!, accents: [3, 1, 1, 2, 1] }, 4), 5);
  assert.equal(leadBarBeats({ ...balls[2]!, accents: [] }, 4), 4);
  assert.equal(leadBarBeats(balls[2]!, 3), 3);
});

test("a part's tempo percent scales every ball, inside 50..150 % and the tempo range", () => {
  const cases: [number, number, number][] = [
    [100, 120, 120],
    [50, 90, 45],
    [150, 100, 150],
    [10, 100, 50], // below 50 %: 50 %
    [400, 100, 150], // above 150 %: 150 %
    [Number.NaN, 100, 100],
    [150, 290, 300], // never past the fastest tempo
  ];
  for (const [percent, bpm, expected] of cases) {
    assert.equal(scaledTempo(bpm, tempoScale(percent)), expected, `${percent} % of ${bpm}`);
  }
});
