import { test } from 'node:test';
import assert from 'node:assert/strict';
import { beatPlan, beatTime, shifted, type BeatPlan } from '../../../src/music/practice/beat_plan.ts';
import {
  advanceTrainer,
  angleFromTempo,
  changeBeats,
  shiftedSession,
  startTrainer,
  steppedTempo,
  trainerAt,
  type Lane,
  type TrainerRule,
} from '../../../src/music/practice/tempo_trainer.ts';

/** A ball at `tempo` whose beat 0 falls at `start`. */
function lane(tempo: number, start = 0): Lane {
  const amplitude = angleFromTempo(tempo);
  return { plan: beatPlan(start, 60 / tempo, amplitude), tempo, amplitude };
}

/** Each segment as [first beat, tempo rounded to 1e-9]. */
function steps(plan: BeatPlan): [number, number][] {
  return plan.map((s) => [s.beat, Math.round((60 / s.duration) * 1e9) / 1e9]);
}

function run(rule: TrainerRule, lanes: Lane[], until: number, barLength = 4) {
  return advanceTrainer(startTrainer(rule, barLength, beatTime(lanes[0]!.plan, 0)), lanes, until);
}

const bars = (step: number, every: number, target: number): TrainerRule => ({
  step,
  every,
  unit: 'bars',
  target,
});

test('the lead steps on its bar lines towards the target and stays there', () => {
  const cases: [string, TrainerRule, number, number, [number, number][]][] = [
    [
      '+5 every bar from 80 to 100',
      bars(5, 1, 100),
      80,
      60,
      [
        [0, 80],
        [4, 85],
        [8, 90],
        [12, 95],
        [16, 100],
      ],
    ],
    [
      '-10 every 2 bars from 120 to 95',
      bars(-10, 2, 95),
      120,
      60,
      [
        [0, 120],
        [8, 110],
        [16, 100],
        [24, 95],
      ],
    ],
    [
      'a last step shorter than the step lands on the target',
      bars(7, 1, 90),
      80,
      60,
      [
        [0, 80],
        [4, 87],
        [8, 90],
      ],
    ],
    ['a step leading away from the target moves nothing', bars(5, 1, 60), 80, 60, [[0, 80]]],
    [
      'steps not yet due are not applied',
      bars(5, 1, 200),
      60,
      8.5,
      [
        [0, 60],
        [4, 65],
        [8, 70],
      ],
    ],
  ];
  for (const [name, rule, tempo, until, expected] of cases) {
    const result = run(rule, [lane(tempo)], until);
    assert.deepEqual(steps(result.lanes[0]!.plan), expected, name);
  }
});

test('every N seconds steps on the first bar line at or after N seconds since the last step', () => {
  // Tempo 60: bars of 4 s. 3 s after 0 the next bar line is beat 4 (4 s); 3 s after that, the
  // bar line at or after 7 s is beat 8, 4 s + 4 * 60/65 later.
  const result = run({ step: 5, every: 3, unit: 'seconds', target: 70 }, [lane(60)], 100);
  assert.deepEqual(steps(result.lanes[0]!.plan), [
    [0, 60],
    [4, 65],
    [8, 70],
  ]);
  assert.ok(Math.abs(beatTime(result.lanes[0]!.plan, 8) - (4 + 240 / 65)) < 1e-12);
});

test("every ball is scaled by the lead's factor, so the ratios hold", () => {
  const result = run(bars(5, 1, 90), [lane(80), lane(120), lane(40), lane(100)], 60);
  const tempos = result.lanes.map((l) => steps(l.plan).map(([, t]) => t));
  assert.deepEqual(tempos, [
    [80, 85, 90],
    [120, 127.5, 135],
    [40, 42.5, 45],
    [100, 106.25, 112.5],
  ]);
  // Each ball's change is its first beat at or after the lead's bar line (3 s, then 3 + 240/85).
  assert.deepEqual(
    result.lanes.map((l) => l.plan[1]!.beat),
    [4, 6, 2, 5],
  );
  assert.ok(Math.abs(beatTime(result.lanes[3]!.plan, 5) - 3) < 1e-12);
});

test('no ball goes past 300 or below 1: the factor stops where the fastest ball reaches the limit', () => {
  const result = run(bars(20, 1, 200), [lane(100), lane(250)], 100);
  assert.deepEqual(steps(result.lanes[1]!.plan), [
    [0, 250],
    [10, 300],
  ]);
  assert.deepEqual(steps(result.lanes[0]!.plan), [
    [0, 100],
    [4, 120],
  ]);
  assert.equal(result.session.done, true);
});

test('steppedTempo moves towards the target only', () => {
  const cases: [number, number, number, number][] = [
    [80, 5, 100, 85],
    [98, 5, 100, 100],
    [100, 5, 100, 100],
    [120, 5, 100, 120],
    [120, -20, 100, 100],
    [80, 0, 100, 80],
  ];
  for (const [tempo, step, target, next] of cases) assert.equal(steppedTempo(tempo, step, target), next);
});

test('balls that strike together change on the first beat they share, and keep striking together', () => {
  // Bars of 3 at 60: the bar line at 3 s is half-way through a beat of the 90 ball, whose beats
  // meet the lead's every 2 s. Both change at 4 s, the first moment they share.
  const lanes = [lane(60), lane(90), lane(60, 0.3)];
  assert.deepEqual(changeBeats(lanes, 3), [4, 6, 3]);
  const result = run(bars(5, 1, 100), lanes, 120, 3);
  const [lead, fast, apart] = result.lanes.map((l) => l.plan);
  for (let k = 0; k < 150; k += 2) {
    const m = (k / 2) * 3;
    assert.ok(Math.abs(beatTime(lead!, k) - beatTime(fast!, m)) < 1e-9, `lead ${k} and 90's ${m}`);
  }
  // The ball apart from the others changes on its own next beat after the bar line.
  assert.equal(apart![1]!.beat, 3);
  assert.ok(Math.abs(beatTime(apart!, 3) - 3.3) < 1e-12);
});

test('twelve balls in ratios stepping every bar keep every shared beat shared', () => {
  const ratios = [1, 3 / 2, 2, 1 / 2, 3, 5 / 4, 4 / 3, 2 / 3, 5 / 2, 3 / 4, 5 / 3, 7 / 4];
  const lanes = ratios.map((r) => lane(60 * r));
  const result = run(bars(2, 1, 120), lanes, 200);
  // Pairs of beats that met before training still meet.
  let checked = 0;
  for (let i = 0; i < lanes.length; i++)
    for (let j = i + 1; j < lanes.length; j++)
      for (let k = 0; k < 60; k++) {
        const t = beatTime(lanes[i]!.plan, k);
        const m = Math.round(t / (60 / lanes[j]!.tempo));
        if (Math.abs(beatTime(lanes[j]!.plan, m) - t) > 1e-9) continue;
        checked++;
        const a = beatTime(result.lanes[i]!.plan, k);
        const b = beatTime(result.lanes[j]!.plan, m);
        assert.ok(Math.abs(a - b) < 1e-9, `balls ${i} and ${j}, beats ${k} and ${m}: ${a} ${b}`);
      }
  assert.ok(checked > 100);
  assert.ok(result.session.steps > 5);
});

test('a pause in the middle moves the steps to come by the paused span, and the bar count goes on', () => {
  const rule = bars(5, 1, 100);
  const first = run(rule, [lane(80)], 3.5);
  assert.equal(first.session.steps, 1);
  // Paused at 3.5 s for 10 s: the plan and the session move together.
  const lanes = [{ ...first.lanes[0]!, plan: shifted(first.lanes[0]!.plan, 10) }];
  const resumed = advanceTrainer(shiftedSession(first.session, 10), lanes, 100);
  const straight = run(rule, [lane(80)], 100);
  for (let k = 0; k < 40; k++) {
    const paused = beatTime(resumed.lanes[0]!.plan, k);
    const plain = beatTime(straight.lanes[0]!.plan, k);
    // Beats before the pause had sounded already; the plan's own times all move.
    assert.ok(Math.abs(paused - plain - 10) < 1e-9, `beat ${k}`);
  }
  assert.deepEqual(steps(resumed.lanes[0]!.plan), steps(straight.lanes[0]!.plan));
});

test("the reading at a moment: the lead's tempo then, and bars to the next change, placed or not", () => {
  // Every 3 bars of 4 from 60; a step placed ahead of time counts only from its beat (12, 12 s).
  const placed = run(bars(5, 3, 65), [lane(60)], 13);
  const cases: [number, number, number | null][] = [
    [0.5, 60, 3],
    [3.5, 60, 3],
    [4.5, 60, 2],
    [11.5, 60, 1],
    [12.5, 65, null],
  ];
  for (const [t, tempo, left] of cases) {
    const reading = trainerAt(placed.session, placed.lanes[0]!.plan, t);
    assert.ok(Math.abs(reading.tempo - tempo) < 1e-9, `tempo at ${t}: ${reading.tempo}`);
    assert.equal(reading.bars, left, `bars at ${t}`);
  }
  // A session with steps still to place counts to the one it would place next.
  const early = startTrainer(bars(5, 3, 200), 4, 0);
  assert.equal(trainerAt(early, beatPlan(0, 1, 0.5), 5.5).bars, 2);
});
