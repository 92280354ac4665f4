// A planned ball's schedule against the core's own schedule: the same beats, subdivided the same
// way, through a change of subdivision in the middle of a beat.

import { before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { loadCore } from '../../core/load_core.ts';
import { WasmSchedule } from '../../../src/core/index.ts';
import { PlannedSchedule } from '../../../src/stage/session/planned_swing.ts';
import { beatPlan } from '../../../src/music/practice/beat_plan.ts';
import type { BallSchedule } from '../../../src/stage/scene/services.ts';

before(async () => {
  await loadCore();
});

/** 60 bpm from t = 0, bars of 4, no rests: the plan says what the core's schedule says. */
function planned(): PlannedSchedule {
  return new PlannedSchedule(
    { plan: beatPlan(0, 1, 0.5) },
    { before: () => {}, ruleBar: () => 4, rests: () => false },
  );
}

/** Strikes handed out before `first`, then the subdivision changed, then those before `second`. */
function handedAround(
  schedule: BallSchedule,
  from: number,
  to: number,
  first: number,
  second: number,
): number[][] {
  schedule.set_rhythm(from, null);
  const before = schedule.beats_until(first);
  schedule.set_rhythm(to, null);
  const after = schedule.beats_until(second);
  schedule.free();
  return [before, after];
}

describe('a planned schedule through a change of subdivision', () => {
  // [from, to, handed out before this moment when the change comes]
  const cases: [number, number, number][] = [
    [4, 2, 2.3], // two of beat 2's four strikes handed out: the next is beat 3, once
    [4, 2, 2.6], // three handed out: the next is beat 3
    [4, 2, 2.1], // one handed out: the next is beat 2's half
    [2, 3, 2.2], // beat 2 handed out, its half not: the next is not earlier than that half
    [2, 3, 2.6], // both halves handed out: the next is beat 3
    [3, 4, 2.4], // two thirds handed out
    [1, 4, 2.1],
    [4, 1, 2.8],
    [3, 3, 2.5], // the same subdivision (an accent edit) keeps its place
  ];
  for (const [from, to, at] of cases)
    test(`${from} → ${to} after ${at} s: the strikes the core hands out, none twice, none late`, () => {
      const plan = handedAround(planned(), from, to, at, 6);
      const core = handedAround(new WasmSchedule(60, 0, 4), from, to, at, 6);
      assert.deepEqual(plan, core);
      const times = plan.flatMap((list) => list.filter((_, i) => i % 2 === 0));
      times.forEach((t, i) => i === 0 || assert.ok(t > times[i - 1]!, `strikes out of order: ${times}`));
      // The first strike after the change is not before the change's own moment.
      assert.ok(plan[1]![0]! >= at, `a strike handed out after its time: ${plan[1]![0]}`);
    });
});
