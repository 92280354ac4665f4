import { test } from 'node:test';
import assert from 'node:assert/strict';
import { beatPlan, retimed } from '../../../src/music/practice/beat_plan.ts';
import {
  beatRests,
  leadBarAt,
  leftOutAtRandom,
  restingBar,
  type GapRule,
} from '../../../src/music/practice/gap_rules.ts';

const rule = (play: number, mute: number, random = 0): GapRule => ({ play, mute, random });

test("play N bars, rest M, from the lead's first bar", () => {
  const cases: [GapRule, boolean[]][] = [
    [rule(1, 1), [false, true, false, true, false, true]],
    [rule(2, 1), [false, false, true, false, false, true]],
    [rule(1, 3), [false, true, true, true, false, true]],
    [rule(3, 0), [false, false, false, false, false, false]],
  ];
  for (const [r, expected] of cases)
    assert.deepEqual(
      expected.map((_, bar) => restingBar(r, bar)),
      expected,
      `play ${r.play} rest ${r.mute}`,
    );
  assert.equal(restingBar(rule(1, 1), -1), false, 'before the lead starts every beat plays');
});

test("a ball's beat falls in the lead's bar of its moment; one on the bar line opens the new bar", () => {
  // The lead at 0.5 s a beat with bars of 4 (2 s), slowing to 1 s a beat from beat 8.
  const lead = retimed(beatPlan(1, 0.5, 0.4), 8, 1, 0.3);
  const cases: [number, number][] = [
    [0.9, -1],
    [1, 0],
    [2.99, 0],
    [3, 1],
    [5, 2],
    [8.99, 2],
    [9, 3],
  ];
  for (const [t, bar] of cases) assert.equal(leadBarAt(lead, 4, t), bar, `t ${t}`);
  const gap = { rule: rule(1, 1), seed: 7, lead, barLength: 4 };
  // A ball on the lead's first beats rests exactly through the lead's second bar.
  const resting = [0, 1, 2, 3, 4, 5, 6, 7, 8, 9].map((k) => beatRests(gap, 3, k, 1 + k * 0.5));
  assert.deepEqual(resting, [false, false, false, false, true, true, true, true, false, false]);
});

test('the random share leaves out about that share, the same beats each time it is asked', () => {
  for (const percent of [0, 10, 50, 90]) {
    const r = rule(1, 0, percent);
    let out = 0;
    for (let beat = 0; beat < 20000; beat++) if (leftOutAtRandom(r, 42, 5, beat)) out++;
    assert.ok(Math.abs(out / 20000 - percent / 100) < 0.015, `${percent}%: ${out}`);
  }
  const r = rule(1, 0, 30);
  const pick = (seed: number, laneId: number) =>
    Array.from({ length: 64 }, (_, k) => leftOutAtRandom(r, seed, laneId, k));
  assert.deepEqual(pick(1, 2), pick(1, 2));
  assert.notDeepEqual(pick(1, 2), pick(2, 2));
  assert.notDeepEqual(pick(1, 2), pick(1, 3));
});
