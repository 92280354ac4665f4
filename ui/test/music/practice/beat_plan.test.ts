import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
  angleAt,
  beatAtOrAfter,
  beatAtOrBefore,
  beatLength,
  beatPlan,
  beatTime,
  retimed,
  shifted,
} from '../../../src/music/practice/beat_plan.ts';

test('a retimed plan keeps every earlier beat and goes on from the changed beat at the new length', () => {
  const plain = beatPlan(10, 0.5, 0.6);
  const plan = retimed(retimed(plain, 4, 0.4, 0.7), 7, 0.25, 0.8);
  const cases: [number, number, number][] = [
    // beat, time, length of the beat after it
    [0, 10, 0.5],
    [3, 11.5, 0.5],
    [4, 12, 0.4],
    [6, 12.8, 0.4],
    [7, 13.2, 0.25],
    [11, 14.2, 0.25],
  ];
  for (const [beat, time, length] of cases) {
    assert.ok(Math.abs(beatTime(plan, beat) - time) < 1e-12, `beat ${beat}`);
    assert.equal(beatLength(plan, beat), length);
  }
  // A later change replaces what the plan held from that beat on.
  const again = retimed(plan, 5, 1, 0.9);
  assert.deepEqual(
    again.map((s) => s.beat),
    [0, 4, 5],
  );
  assert.ok(Math.abs(beatTime(again, 6) - 13.4) < 1e-12);
  // Changing beat 0 changes the first segment in place.
  assert.equal(beatTime(retimed(plain, 0, 2, 0.1), 1), 12);
});

test('beats at or before and at or after a moment, a beat on the moment counting for both', () => {
  const plan = retimed(beatPlan(1, 0.5, 0.3), 2, 0.25, 0.2);
  const cases: [number, number, number][] = [
    // t, at or before, at or after
    [0.5, -1, 0],
    [1, 0, 0],
    [1.2, 0, 1],
    [2, 2, 2],
    [2 + 1e-9, 2, 2],
    [2 - 1e-9, 2, 2],
    [2.3, 3, 4],
    [3.0, 6, 6],
  ];
  for (const [t, before, after] of cases) {
    assert.equal(beatAtOrBefore(plan, t), before, `before ${t}`);
    assert.equal(beatAtOrAfter(plan, t), after, `after ${t}`);
  }
});

test('the swing turns on every beat, on the start side at even beats, and rests before beat 0', () => {
  const plan = retimed(beatPlan(2, 1, 0.5), 3, 0.5, 0.8);
  const turns: [number, number][] = [
    [0, 0.5],
    [1, 0.5],
    [2, 0.5],
    [3, -0.5],
    [4, 0.5],
    [5, -0.5],
    [5.5, 0.8],
    [6, -0.8],
  ];
  for (const [t, angle] of turns) assert.ok(Math.abs(angleAt(plan, t) - angle) < 1e-12, `t ${t}`);
  // Half-way through a beat of the old tempo it hangs straight down.
  assert.ok(Math.abs(angleAt(plan, 2.5)) < 1e-12);
});

test('through a change the picture never jumps: no step between close moments is larger than the swing gives', () => {
  const plan = retimed(beatPlan(0, 0.6, 0.5), 4, 0.5, 0.62);
  const dt = 1 / 240;
  let worst = 0;
  for (let t = 0; t < 5; t += dt) worst = Math.max(worst, Math.abs(angleAt(plan, t + dt) - angleAt(plan, t)));
  // The fastest of the two plain swings moves at most width * pi / beat per second.
  const fastest = Math.max((0.5 * Math.PI) / 0.6, (0.62 * Math.PI) / 0.5) * dt;
  assert.ok(worst <= fastest * 1.02, `${worst} > ${fastest}`);
});

test('a shifted plan moves every beat by the span and nothing else', () => {
  const plan = retimed(beatPlan(3, 0.5, 0.4), 2, 0.3, 0.5);
  const moved = shifted(plan, 10);
  for (let k = 0; k < 8; k++) assert.ok(Math.abs(beatTime(moved, k) - beatTime(plan, k) - 10) < 1e-12);
  assert.ok(Math.abs(angleAt(moved, 14.4) - angleAt(plan, 4.4)) < 1e-12);
});
