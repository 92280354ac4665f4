import { test } from 'node:test';
import assert from 'node:assert/strict';
import * as rest from '../../src/sound/output_rest.ts';

const AFTER = rest.REST_AFTER_MS;
const SETTLE = rest.WAKE_SETTLE_MS / 1000;

test('the output rests after the quiet, and a need starts the quiet over', () => {
  const fresh = rest.awakeOutput(1000);
  const cases: [string, rest.OutputRest, number, boolean][] = [
    ['just before the quiet has lasted', fresh, 1000 + AFTER - 1, false],
    ['once it has', fresh, 1000 + AFTER, true],
    ['a need half way starts it over', rest.noteNeed(fresh, 1000 + AFTER / 2), 1000 + AFTER, false],
    ['a need from the past changes nothing', rest.noteNeed(fresh, 0), 1000 + AFTER, true],
    ['a need at no time changes nothing', rest.noteNeed(fresh, Number.NaN), 1000 + AFTER, true],
    ['a resting output is not put to rest again', rest.putToRest(fresh), 1e9, false],
  ];
  for (const [name, state, now, expected] of cases) assert.equal(rest.shouldRest(state, now), expected, name);
});

test('a start waits for a woken output to settle, and only then', () => {
  const resting = rest.putToRest(rest.awakeOutput(0));
  const woken = rest.wake(resting, 20_000);
  const cases: [string, rest.OutputRest, number, number][] = [
    ['never rested', rest.awakeOutput(0), 50, 0],
    ['resting: the whole settle', resting, 20_000, SETTLE],
    ['just woken', woken, 20_000, SETTLE],
    ['a second after the wake', woken, 21_000, SETTLE - 1],
    ['settled', woken, 20_000 + rest.WAKE_SETTLE_MS, 0],
    ['input while awake starts no settle', rest.wake(rest.awakeOutput(0), 30_000), 30_000, 0],
    ['a clock gone back never waits longer than the settle', woken, 0, SETTLE],
  ];
  for (const [name, state, now, expected] of cases)
    assert.ok(
      Math.abs(rest.settleWait(state, now) - expected) < 1e-9,
      `${name}: ${rest.settleWait(state, now)}`,
    );
  assert.equal(rest.settling(woken, 21_000), true);
  assert.equal(rest.settling(woken, 20_000 + rest.WAKE_SETTLE_MS), false);
});
