// The tempo trainer over ten minutes: 12 balls in ratios (1, 3/2, 2, ...) started together, the
// lead stepping every bar. Every beat against its exact time (rational arithmetic), beats of
// mixed length, beats that struck together before training against each other after every step,
// and the picture through each step against the plain swing's own step per frame. The peer in the
// same run: changing each ball on its own next turning point, with no regard for shared beats.

import {
  angleAt,
  beatAtOrAfter,
  beatTime,
  retimed,
  beatPlan,
  type BeatPlan,
} from '../../ui/src/music/practice/beat_plan.ts';
import {
  angleFromTempo,
  applyStep,
  changeBeats,
  nextStepBeat,
  scaledAmplitude,
  startTrainer,
  steppedTempo,
  type Lane,
  type TrainerSession,
} from '../../ui/src/music/practice/tempo_trainer.ts';

const RATE = 48000;
const MINUTES = 10;
const LEAD = 60;
const BAR = 4;
const RULE = { step: 0.25, every: 1, unit: 'bars' as const, target: 100 };
/** [numerator, denominator] of each ball's tempo against the lead's. */
const RATIOS: [number, number][] = [
  [1, 1],
  [3, 2],
  [2, 1],
  [1, 2],
  [3, 1],
  [5, 4],
  [4, 3],
  [2, 3],
  [5, 2],
  [3, 4],
  [5, 3],
  [7, 4],
];

// Exact rationals as [numerator, denominator] BigInts.
type Q = [bigint, bigint];
const gcd = (a: bigint, b: bigint): bigint => (b === 0n ? (a < 0n ? -a : a) : gcd(b, a % b));
const q = (n: bigint, d: bigint): Q => {
  const g = gcd(n, d) || 1n;
  return d < 0n ? [-n / g, -d / g] : [n / g, d / g];
};
const add = (a: Q, b: Q) => q(a[0] * b[1] + b[0] * a[1], a[1] * b[1]);
const mul = (a: Q, b: Q) => q(a[0] * b[0], a[1] * b[1]);
const div = (a: Q, b: Q) => q(a[0] * b[1], a[1] * b[0]);
const float = (a: Q) => Number(a[0]) / Number(a[1]);

type Changes = (lanes: readonly Lane[], line: number) => number[];
const ownBeats: Changes = (lanes, line) => lanes.map((l) => beatAtOrAfter(l.plan, line));

/** applyStep with a chosen change rule (the trainer's own, or the peer's). */
function step(
  session: TrainerSession,
  lanes: Lane[],
  changes: Changes,
): { session: TrainerSession; lanes: Lane[] } {
  if (changes === changeBeats) return applyStep(session, lanes);
  const lead = lanes[0]!;
  const line = beatTime(lead.plan, nextStepBeat(session, lead.plan));
  const tempo = steppedTempo(lead.tempo * session.factor, RULE.step, RULE.target);
  const factor = tempo / lead.tempo;
  if (factor === session.factor) return { session: { ...session, done: true }, lanes };
  const at = changes(lanes, line);
  const next = lanes.map((l, i) => {
    const scaled = l.tempo * factor;
    return { ...l, plan: retimed(l.plan, at[i]!, 60 / scaled, scaledAmplitude(l, scaled)) };
  });
  return {
    session: { ...session, factor, steps: session.steps + 1, from: line, settled: line },
    lanes: next,
  };
}

function train(changes: Changes): { lanes: Lane[]; steps: number } {
  let lanes: Lane[] = RATIOS.map(([n, d]) => {
    const tempo = (LEAD * n) / d;
    return { plan: beatPlan(0, 60 / tempo, angleFromTempo(tempo)), tempo, amplitude: angleFromTempo(tempo) };
  });
  let session = startTrainer({ ...RULE }, BAR, 0);
  const end = MINUTES * 60;
  while (!session.done && beatTime(lanes[0]!.plan, nextStepBeat(session, lanes[0]!.plan)) < end) {
    const r = step(session, lanes, changes);
    session = r.session;
    lanes = r.lanes;
  }
  return { lanes, steps: session.steps };
}

/** Exact beat times of a lane: each segment at the ball's ratio times the lead's tempo after its step. */
function exactTimes(plan: BeatPlan, ratio: [number, number], until: number): Q[] {
  const times: Q[] = [];
  let t: Q = [0n, 1n];
  const stepQ = q(BigInt(RULE.step * 4), 4n);
  for (let j = 0; j < plan.length; j++) {
    // Which step the segment plays: a later step can replace an earlier one not yet reached.
    const n = Math.round((60 / plan[j]!.duration / (ratio[0] / ratio[1]) - LEAD) / RULE.step);
    const lead = add(q(BigInt(LEAD), 1n), mul(q(BigInt(n), 1n), stepQ));
    const tempo = mul(lead, q(BigInt(ratio[0]), BigInt(ratio[1])));
    const beat = div(q(60n, 1n), tempo);
    const from = plan[j]!.beat;
    const to = j + 1 < plan.length ? plan[j + 1]!.beat : Infinity;
    for (let k = from; k < to; k++) {
      if (float(t) >= until) return times;
      times[k] = t;
      t = add(t, beat);
    }
  }
  return times;
}

function measure(name: string, changes: Changes): void {
  const started = performance.now();
  const { lanes, steps } = train(changes);
  const ms = performance.now() - started;
  const until = MINUTES * 60;
  let worst = 0;
  let beats = 0;
  let mixed = 0;
  const exact = lanes.map((l, i) => exactTimes(l.plan, RATIOS[i]!, until));
  lanes.forEach((l, i) => {
    exact[i]!.forEach((e, k) => {
      worst = Math.max(worst, Math.abs(beatTime(l.plan, k) - float(e)) * RATE);
      beats++;
      // A beat's length is its segment's, or the plan mixed two tempos in it.
      const length = beatTime(l.plan, k + 1) - beatTime(l.plan, k);
      const seg = [...l.plan].reverse().find((s) => s.beat <= k)!;
      if (Math.abs(length - seg.duration) > 1e-9) mixed++;
    });
  });
  // Beats that struck together in the untrained grid, after training.
  let pairs = 0;
  let apart = 0;
  for (let i = 0; i < lanes.length; i++)
    for (let j = i + 1; j < lanes.length; j++) {
      const [ni, di] = RATIOS[i]!;
      const [nj, dj] = RATIOS[j]!;
      // Beat k of i (at k * di / ni lead beats) meets beat m of j when k * di * nj = m * dj * ni.
      for (let k = 0; k < exact[i]!.length; k++) {
        const num = k * di * nj;
        if (num % (dj * ni) !== 0) continue;
        const m = num / (dj * ni);
        if (m >= exact[j]!.length) break;
        pairs++;
        apart = Math.max(apart, Math.abs(beatTime(lanes[i]!.plan, k) - beatTime(lanes[j]!.plan, m)) * RATE);
      }
    }
  // The picture through every change, at 60 frames a second: each frame's step against the
  // larger of the two plain swings' largest step per frame.
  const dt = 1 / 60;
  let picture = 0;
  for (const l of lanes) {
    for (let s = 1; s < l.plan.length; s++) {
      const before = l.plan[s - 1]!;
      const after = l.plan[s]!;
      const plain = (seg: typeof after) =>
        2 * Math.abs(seg.amplitude) * Math.sin(Math.min(Math.PI / 2, (Math.PI * dt) / (2 * seg.duration)));
      const bound = Math.max(plain(before), plain(after));
      for (let t = after.time - 2 * before.duration; t < after.time + 2 * after.duration; t += dt) {
        picture = Math.max(picture, Math.abs(angleAt(l.plan, t + dt) - angleAt(l.plan, t)) / bound);
      }
    }
  }
  console.log(`${name}:`);
  console.log(
    `  steps applied in ${MINUTES} min: ${steps}; beats checked: ${beats}; planned in ${ms.toFixed(1)} ms`,
  );
  console.log(`  worst beat against its exact time: ${worst.toExponential(2)} samples at ${RATE} Hz`);
  console.log(`  beats of mixed length: ${mixed}`);
  console.log(
    `  beats that struck together (${pairs} pairs), furthest apart after training: ${apart.toExponential(2)} samples`,
  );
  console.log(`  picture: largest frame step / the plain swing's largest frame step: ${picture.toFixed(4)}`);
}

measure('shared-beat changes (the trainer)', changeBeats);
measure('own-turning-point changes (peer)', ownBeats);
