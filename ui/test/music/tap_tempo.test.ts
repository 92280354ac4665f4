import { test } from 'node:test';
import assert from 'node:assert/strict';
import { recordTap } from '../../src/music/tap_tempo.ts';

/** Taps at the given gaps (ms) from a start time; the tempo each tap applies, or null. */
function tapAt(gaps: readonly number[], start = 10_000): (number | null)[] {
  let times: number[] = [];
  let now = start;
  return [0, ...gaps].map((gap) => {
    now += gap;
    const result = recordTap(times, now);
    times = result.times;
    return result.bpm;
  });
}

const cases: [string, number[], (number | null)[]][] = [
  [
    'three taps 500 ms apart give 120, a fourth 700 ms later the mean 106',
    [500, 500, 700],
    [null, null, 120, 106],
  ],
  ['two taps, a 3 s pause and two more apply nothing', [500, 3000, 500], [null, null, null, null]],
  ['a tap exactly 2.5 s old is forgotten', [1250, 1250], [null, null, null]],
  ['the slowest tempo that can be tapped is 48', [1249, 1249], [null, null, 48]],
  ['taps 150 ms apart (400 per minute) apply nothing', [150, 150, 150], [null, null, null, null]],
  ['taps 200 ms apart give 300', [200, 200], [null, null, 300]],
  ['a mean of 480 ms gives 125; halves round upward', [400, 560], [null, null, 125]],
  ['an old tap drops out of the mean', [1000, 1000, 400, 400], [null, null, 60, 75, 100]],
];

for (const [name, gaps, expected] of cases) {
  test(name, () => assert.deepEqual(tapAt(gaps), expected));
}

test('a tempo that rounds to exactly 300.5 is ignored, and the kept taps stay for the next tap', () => {
  // 60000 / 199.6673... = 300.5: halves round up to 301, which is out of range.
  const gap = 60000 / 300.5;
  const first = recordTap([], 0);
  const second = recordTap(first.times, gap);
  const third = recordTap(second.times, 2 * gap);
  assert.equal(third.bpm, null);
  assert.deepEqual(third.times, [0, gap, 2 * gap]);
});
