import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import {
  awakeRest,
  contextNeeded,
  isResting,
  noteNeed,
  onSceneClock,
  putToRest,
  REST_GRACE_MS,
  sceneTime,
  shouldRest,
  toContextTime,
  wakeUp,
  type ContextNeeds,
  type ContextRest,
} from '../../src/sound/context_rest.ts';

/** What needs the context at a wall-clock second; the scene clock is the wall clock here. */
type Needs = (second: number) => Partial<ContextNeeds>;

/** Steps the policy every 25 ms for `seconds`; gives the first second it rested at, or null. */
function firstRest(needs: Needs, seconds = 12): number | null {
  let rest: ContextRest = awakeRest();
  for (let ms = 0; ms <= seconds * 1000; ms += 25) {
    const s = ms / 1000;
    const needed = contextNeeded({
      scheduled: false,
      ringsUntil: -Infinity,
      busy: false,
      running: true,
      sceneTime: s,
      ...needs(s),
    });
    rest = noteNeed(rest, needed, ms);
    if (shouldRest(rest, ms)) return s;
  }
  return null;
}

describe('when the context is put to rest', () => {
  const grace = REST_GRACE_MS / 1000;
  const cases: [string, Needs, number | null][] = [
    ['a resting scene: after the grace period', () => ({}), grace],
    ['a registered schedule, not paused: never', () => ({ scheduled: true }), null],
    ['a stopped ball ringing no more: after the grace period', () => ({ ringsUntil: 0 }), grace],
    ['a ringing tail until 5 s: the grace period after it', () => ({ ringsUntil: 5 }), 5 + grace],
    ['a drag until 3 s: the grace period after it', (s) => ({ busy: s < 3 }), 3 + grace],
    ['a stage that keeps drawing: never', () => ({ busy: true }), null],
    [
      'a schedule stopped at 4 s, ringing to 6.5 s',
      (s) => ({ scheduled: s < 4, ringsUntil: 6.5 }),
      6.5 + grace,
    ],
    ['a context the platform holds stopped: never', () => ({ running: false }), null],
  ];
  for (const [name, needs, expected] of cases) {
    test(name, () => {
      const at = firstRest(needs);
      if (expected === null) assert.equal(at, null);
      else assert.ok(at !== null && Math.abs(at - expected) < 0.03, `rested at ${at}`);
    });
  }

  test('a need within the grace period starts it over; a resting context is not put to rest again', () => {
    let rest = noteNeed(awakeRest(), false, 0);
    assert.equal(shouldRest(rest, 1999), false);
    rest = noteNeed(rest, true, 1500);
    rest = noteNeed(rest, false, 1525);
    assert.equal(shouldRest(rest, 3500), false);
    assert.equal(shouldRest(rest, 3525), true);
    rest = putToRest(rest, 3525);
    assert.equal(shouldRest(noteNeed(rest, false, 9000), 20_000), false);
    assert.equal(putToRest(rest, 5000), rest);
  });
});

describe('the scene clock across a rest', () => {
  test('runs on with the wall clock while resting, and on unbroken and never back after waking', () => {
    // The context's clock: runs to 10 s, creeps 3 ms after the suspension was asked for, stands
    // still while suspended, stands still 6 ms after the wake and then runs again.
    let ctx = 10;
    let wallMs = 50_000;
    let rest = awakeRest();
    const read = () => sceneTime(rest, ctx, wallMs);
    const seen: number[] = [read()];
    rest = putToRest(rest, wallMs);
    ctx += 0.003;
    seen.push(read());
    for (let i = 0; i < 100; i++) {
      wallMs += 100;
      seen.push(read());
    }
    assert.ok(Math.abs(read() - (10.003 + 10)) < 1e-9, 'ten seconds of rest pass on the scene clock');
    const before = read();
    rest = wakeUp(rest, wallMs);
    assert.equal(read(), before, 'waking does not move the clock');
    assert.equal(isResting(rest), false);
    wallMs += 6;
    seen.push(read());
    assert.equal(read(), before, 'it waits for the context to run');
    ctx += 0.015; // the first burst after the resume
    wallMs += 10;
    seen.push(read());
    for (let i = 1; i < seen.length; i++) assert.ok(seen[i]! >= seen[i - 1]!, `back at ${i}`);
    // A start while the context wakes goes where the context resumes, 0.06 s on.
    assert.ok(Math.abs(toContextTime(rest, before + 0.06) - (10.003 + 0.06)) < 1e-9);
  });

  test('two rests add up; wall readings that are not numbers or go back add nothing', () => {
    let rest = putToRest(awakeRest(), 1000);
    rest = wakeUp(rest, 3000);
    rest = putToRest(rest, 5000);
    assert.equal(sceneTime(rest, 1, 4000), 1 + 2, 'a wall clock read before the rest began');
    rest = wakeUp(rest, 5500);
    assert.equal(rest.offset, 2.5);
    assert.equal(sceneTime(rest, 1, 9e9), 3.5);
    assert.equal(putToRest(awakeRest(), Number.NaN).restingSinceMs, null);
    assert.equal(sceneTime(putToRest(awakeRest(), 0), 2, Number.NaN), 2);
    const awake = awakeRest();
    assert.equal(wakeUp(awake, 10), awake, 'an awake context has nothing to fold');
  });

  test("an output reading moves onto the scene clock, its timestamp's position with it", () => {
    const reading = {
      contextTime: 4,
      outputLatency: 0.02,
      stamp: { contextTime: 3.98, performanceTime: 700 },
    };
    assert.deepEqual(onSceneClock(reading, 2.5), {
      contextTime: 6.5,
      outputLatency: 0.02,
      stamp: { contextTime: 6.48, performanceTime: 700 },
    });
    assert.equal(onSceneClock(reading, 0), reading);
    assert.deepEqual(onSceneClock({ contextTime: 1, stamp: null }, 1), { contextTime: 2, stamp: null });
  });
});
