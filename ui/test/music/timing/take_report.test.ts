import { test } from 'node:test';
import assert from 'node:assert/strict';
import type { DueStrike } from '../../../src/music/timing/due_strike.ts';
import { offsetStats } from '../../../src/music/timing/offset_stats.ts';
import { takeReport } from '../../../src/music/timing/take_report.ts';
import { offsetHistogram } from '../../../src/music/timing/offset_histogram.ts';

const near = (actual: number, expected: number, what: string) =>
  assert.ok(Math.abs(actual - expected) < 1e-6, `${what}: ${actual} is not ${expected}`);

test('offsets: mean, spread, median absolute offset and drift per minute', () => {
  const cases: {
    name: string;
    points: [number, number][];
    figures: [number, number, number, number, number];
  }[] = [
    { name: 'none', points: [], figures: [0, 0, 0, 0, 0] },
    { name: 'one', points: [[5, 7]], figures: [1, 7, 0, 7, 0] },
    // 10 ms more every 30 s: a player dragging 20 ms a minute.
    {
      name: 'dragging',
      points: [
        [0, 10],
        [30, 20],
        [60, 30],
      ],
      figures: [3, 20, 10, 20, 20],
    },
    {
      name: 'rushing',
      points: [
        [0, 0],
        [60, -6],
      ],
      figures: [2, -3, Math.sqrt(18), 3, -6],
    },
    {
      name: 'no time between them: no drift',
      points: [
        [1, -10],
        [1, 10],
      ],
      figures: [2, 0, Math.sqrt(200), 10, 0],
    },
    {
      name: 'even count: median between the middle two',
      points: [
        [0, -1],
        [1, 2],
        [2, -3],
        [3, 10],
      ],
      figures: [4, 2, Math.sqrt(98 / 3), 2.5, 168],
    },
    {
      name: 'damaged values are left out',
      points: [
        [Number.NaN, 3],
        [0, Number.POSITIVE_INFINITY],
        [2, 4],
      ],
      figures: [1, 4, 0, 4, 0],
    },
  ];
  for (const c of cases) {
    const s = offsetStats(c.points.map(([time, offsetMs]) => ({ time, offsetMs })));
    const [count, mean, spread, medianAbs, drift] = c.figures;
    assert.equal(s.count, count, c.name);
    near(s.meanMs, mean, `${c.name} mean`);
    near(s.spreadMs, spread, `${c.name} spread`);
    near(s.medianAbsMs, medianAbs, `${c.name} median`);
    near(s.driftMsPerMin, drift, `${c.name} drift`);
  }
});

/** Three against four over two bars of the lead (ball 1, 0.5 s a beat, 4 a bar) from 100 s;
 *  ball 2 plays 3 beats in the lead's bar. The second bar rests when `restSecond`. */
function threeAgainstFour(restSecond: boolean): DueStrike[] {
  const strike = (ball: number, time: number, position: number): DueStrike => ({
    time,
    ball,
    level: 'normal',
    position,
    gap: restSecond && time >= 102,
    part: null,
  });
  const lead = [0, 1, 2, 3, 4, 5, 6, 7].map((k) => strike(1, 100 + k * 0.5, k % 4));
  const three = [0, 1, 2, 3, 4, 5].map((k) => strike(2, 100 + (k * 2) / 3, [0, 1, 2][k % 3]!));
  return [...lead, ...three];
}

/** Ball 1 played 20 ms late, ball 2 10 ms early, the shared bar lines 5 ms late; each ball's
 *  last beat missed; one onset before the first beat and one between beats. */
const onsets = [
  99.95,
  100.005,
  ...[100.5, 101, 101.5, 102.5, 103].map((t) => t + 0.02),
  ...[100 + 2 / 3, 100 + 4 / 3, 102 + 2 / 3].map((t) => t - 0.01),
  101.75,
  102.005,
];

test('a take of three against four: per ball, in all, per beat of the bar', () => {
  const r = takeReport(threeAgainstFour(false), onsets, 99.9, 103.9);
  assert.deepEqual(
    r.balls.map((b) => [b.ball, b.stats.count, b.missed]),
    [
      [1, 7, 1],
      [2, 5, 1],
    ],
  );
  near(r.balls[0]!.stats.meanMs, 110 / 7, 'ball 1 mean');
  near(r.balls[1]!.stats.meanMs, -4, 'ball 2 mean');
  // The shared bar lines count once in all.
  assert.equal(r.all.count, 10);
  near(r.all.meanMs, 8, 'mean in all');
  assert.equal(r.missed, 2);
  assert.equal(r.extra, 2);
  assert.deepEqual(
    r.positions.map((p) => [p.position, p.count, Math.round(p.meanMs * 1000) / 1000]),
    [
      [0, 2, 5],
      [1, 4, 5],
      [2, 3, 10],
      [3, 1, 20],
    ],
  );
  assert.equal(r.gapSplit, null, 'no rest was due: no split');
  assert.equal(r.hits.length, 12, 'the shared lines are a hit of each ball');
});

test('under the gap trainer the click and the rests side by side; following one ball', () => {
  const r = takeReport(threeAgainstFour(true), onsets, 99.9, 103.9);
  assert.ok(r.gapSplit);
  assert.equal(r.gapSplit.click.count, 6);
  near(r.gapSplit.click.meanMs, 7.5, 'with the click');
  assert.equal(r.gapSplit.gaps.count, 4);
  near(r.gapSplit.gaps.meanMs, 8.75, 'in the rests');

  const lead = takeReport(threeAgainstFour(false), onsets, 99.9, 103.9, [1]);
  assert.deepEqual(
    lead.balls.map((b) => b.ball),
    [1],
  );
  // Ball 2's onsets fall in ball 1's windows (a quarter of a beat at most away): late or early
  // plays of ball 1's beats, not extra.
  assert.equal(lead.all.count + lead.extra, onsets.length);
});

test('only what lies between the edges of the take counts', () => {
  const r = takeReport(threeAgainstFour(false), onsets, 101.9, 103.9);
  assert.equal(r.balls[0]!.stats.count + r.balls[0]!.missed, 4);
  assert.equal(r.extra, 0);
});

test('the histogram counts offsets in 5 ms bins centred on the beat, empty bins between', () => {
  const cases: [number[], number[], number[]][] = [
    [[], [], []],
    [[0, 2.4, -2.4], [0], [3]],
    [
      [-12, 3, 9, 11, Number.NaN],
      [-10, -5, 0, 5, 10],
      [1, 0, 0, 1, 2],
    ],
  ];
  for (const [offsets, centres, counts] of cases) {
    const h = offsetHistogram(offsets);
    assert.deepEqual(h.centresMs, centres, String(offsets));
    assert.deepEqual(h.counts, counts, String(offsets));
  }
});
