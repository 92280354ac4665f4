import { test } from 'node:test';
import assert from 'node:assert/strict';
import { countInBarsNow, countInClicks, countInNumberAt } from '../../../src/music/practice/count_in.ts';
import {
  formatSounded,
  IDLE_TIMER,
  sessionOver,
  soundedSeconds,
  timerRunning,
  timerStopped,
} from '../../../src/music/practice/session_timer.ts';

test('the count-in plays on a resume, and on a release only into a still scene', () => {
  const cases: [number, 'resume' | 'release', boolean, number][] = [
    [1, 'resume', true, 1],
    [2, 'release', false, 2],
    [2, 'release', true, 0],
    [0, 'resume', false, 0],
    [7, 'resume', false, 2],
    [Number.NaN, 'resume', false, 0],
  ];
  for (const [setting, cause, others, bars] of cases)
    assert.equal(countInBarsNow(setting, cause, others), bars, `${setting} ${cause} ${others}`);
});

test("count-in clicks: whole bars one beat apart, each bar's first accented, numbered for the stage", () => {
  const clicks = countInClicks(10, 0.5, 2, 3);
  assert.deepEqual(
    clicks.map((c) => [c.time, c.accented, c.number]),
    [
      [10, true, 1],
      [10.5, false, 2],
      [11, false, 3],
      [11.5, true, 4],
      [12, false, 5],
      [12.5, false, 6],
    ],
  );
  assert.equal(countInNumberAt(clicks, 0.5, 9.9), null);
  assert.equal(countInNumberAt(clicks, 0.5, 10.7), 2);
  assert.equal(countInNumberAt(clicks, 0.5, 12.9), 6);
  // Beat 0 of the ball comes one beat after the last click: the count is over.
  assert.equal(countInNumberAt(clicks, 0.5, 13), null);
});

test('the session timer counts sounded time only', () => {
  let timer = timerRunning(IDLE_TIMER, 5);
  timer = timerStopped(timer, 65);
  assert.equal(soundedSeconds(timer, 100), 60);
  timer = timerRunning(timer, 200);
  assert.equal(soundedSeconds(timer, 230), 90);
  assert.equal(sessionOver(timer, 1, 230), true);
  assert.equal(sessionOver(timer, 2, 230), false);
  assert.equal(sessionOver(timer, 0, 1e9), false);
  assert.deepEqual([formatSounded(0), formatSounded(61.9), formatSounded(3725)], ['0:00', '1:01', '1:02:05']);
});
