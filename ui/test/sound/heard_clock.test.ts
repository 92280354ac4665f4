import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import {
  advanceHeardClock,
  sanitiseLatency,
  stampEstimate,
  type HeardClock,
  type OutputReading,
} from '../../src/sound/heard_clock.ts';
import { readOutput } from '../../src/sound/output_reading.ts';

const FRAME_MS = 1000 / 60;

describe('reported latencies', () => {
  const cases: [unknown, number][] = [
    [0.032, 0.032],
    [0, 0],
    [0.5, 0.5],
    [undefined, 0],
    [null, 0],
    [-0.01, 0],
    [Number.NaN, 0],
    [Number.POSITIVE_INFINITY, 0],
    [0.51, 0],
    ['0.03', 0],
  ];
  for (const [value, expected] of cases) {
    test(`${String(value)} counts as ${expected}`, () => assert.equal(sanitiseLatency(value), expected));
  }
});

describe('the output timestamp', () => {
  // At frame time 10 000 ms the context has rendered up to 5 s.
  const at = (stamp: OutputReading['stamp'], contextTime = 5): number | null =>
    stampEstimate({ contextTime, stamp }, 10_000);
  test('is mapped to the frame time, latency included', () => {
    assert.ok(Math.abs(at({ contextTime: 4.96, performanceTime: 9_990 })! - 4.97) < 1e-9);
  });
  const refused: [string, OutputReading['stamp']][] = [
    ['missing', null],
    ['without fields', {}],
    ['before the output started', { contextTime: 0, performanceTime: 0 }],
    ['stale', { contextTime: 4.5, performanceTime: 9_500 }],
    ['from the future', { contextTime: 4.96, performanceTime: 10_100 }],
    // WebKitGTK adds the pipeline's clock to the monotonic clock: its time lies ahead by the context time.
    ['on another clock', { contextTime: 4.997, performanceTime: 10_000 + 4_997 }],
    ['ahead of rendering', { contextTime: 5.1, performanceTime: 9_995 }],
    ['implausibly far behind', { contextTime: 4.3, performanceTime: 9_995 }],
    ['not finite', { contextTime: Number.NaN, performanceTime: 9_995 }],
  ];
  for (const [name, stamp] of refused) {
    test(`is refused when ${name}`, () => assert.equal(at(stamp), null));
  }
});

/** Drives the clock through `frames` frames of a simulated output; returns every clock state. */
function run(
  frames: number,
  reading: (frameMs: number, trueHeard: number) => OutputReading,
  latency: number,
): { states: HeardClock[]; truth: number[] } {
  const states: HeardClock[] = [];
  const truth: number[] = [];
  let prev: HeardClock | null = null;
  for (let i = 0; i < frames; i++) {
    const frameMs = 2_000 + i * FRAME_MS;
    const rendered = (frameMs - 1_000) / 1000; // the context started at 1 s on the frame clock
    const heard = rendered - latency;
    prev = advanceHeardClock(prev, reading(frameMs, heard), frameMs);
    states.push(prev);
    truth.push(heard);
  }
  return { states, truth };
}

/** Steps of the clock per frame minus the frame's own step, ms, after `settle` frames. */
function stepDeviations(states: HeardClock[], settle: number): number[] {
  const out: number[] = [];
  for (let i = settle + 1; i < states.length; i++) {
    out.push((states[i]!.time - states[i - 1]!.time) * 1000 - FRAME_MS);
  }
  return out;
}

const p95 = (xs: number[]) => [...xs].map(Math.abs).sort((a, b) => a - b)[Math.floor(0.95 * xs.length)]!;

/** The context's clock as Chromium shows it: whole 10 ms render bursts, read at a random phase. */
const burst = (t: number) => Math.floor(t / 0.01) * 0.01;

describe('the heard clock', () => {
  test('follows a good timestamp evenly, within a millisecond of what is heard', () => {
    let seed = 1;
    const jitter = () => ((seed = (seed * 16807) % 2147483647) / 2147483647 - 0.5) * 2;
    const { states, truth } = run(
      300,
      (frameMs, heard) => {
        // The stamp was taken at the last render burst, 0..10 ms before the frame.
        const age = 5 + 5 * jitter();
        return {
          contextTime: burst(heard + 0.042),
          stamp: { contextTime: heard - age / 1000, performanceTime: frameMs - age },
          baseLatency: 0.01,
          outputLatency: 0.032,
        };
      },
      0.042,
    );
    assert.ok(states.every((s) => s.via === 'stamp'));
    assert.ok(p95(stepDeviations(states, 30)) <= 0.3, `p95 ${p95(stepDeviations(states, 30))}`);
    for (let i = 30; i < states.length; i++) assert.ok(Math.abs(states[i]!.time - truth[i]!) < 0.001);
  });

  test('without a timestamp, takes the stepped clock minus the latency and still advances evenly', () => {
    const { states, truth } = run(
      400,
      (_frameMs, heard) => ({ contextTime: burst(heard + 0.042), baseLatency: 0.01, outputLatency: 0.032 }),
      0.042,
    );
    assert.ok(states.every((s) => s.via === 'latency'));
    const deviations = stepDeviations(states, 60);
    assert.ok(p95(deviations) <= 1, `p95 ${p95(deviations)}`);
    // The bursts put the clock up to 10 ms behind the rendering; on average 5 ms.
    const errors = states.slice(60).map((s, i) => (s.time - truth[i + 60]!) * 1000);
    const mean = errors.reduce((a, b) => a + b, 0) / errors.length;
    assert.ok(mean > -7 && mean < -3, `mean error ${mean} ms`);
    assert.ok(Math.abs(states.at(-1)!.lag - 0.042) < 0.003, `lag ${states.at(-1)!.lag}`);
  });

  test('jumps to the estimate at the first frame, after a long gap and after a jump of the context', () => {
    const first = advanceHeardClock(null, { contextTime: 3, baseLatency: 0.01 }, 5_000);
    assert.equal(first.time, 2.99);
    const afterGap = advanceHeardClock(first, { contextTime: 4, baseLatency: 0.01 }, 6_000);
    assert.equal(afterGap.time, 3.99);
    const next = advanceHeardClock(afterGap, { contextTime: 4.017, baseLatency: 0.01 }, 6_016.7);
    const jumped = advanceHeardClock(next, { contextTime: 7, baseLatency: 0.01 }, 6_033.4);
    assert.equal(jumped.time, 6.99);
  });

  test('changes kind when the timestamp stops making sense, jumping to the other estimate', () => {
    const a = advanceHeardClock(
      null,
      { contextTime: 5, stamp: { contextTime: 4.96, performanceTime: 9_990 } },
      10_000,
    );
    assert.equal(a.via, 'stamp');
    const reset = { contextTime: 0, performanceTime: 0 };
    const b = advanceHeardClock(a, { contextTime: 5.0167, stamp: reset, baseLatency: 0.01 }, 10_016.7);
    assert.equal(b.via, 'latency');
    assert.ok(Math.abs(b.time - 5.0067) < 1e-9);
  });

  test('is never ahead of what the context has rendered', () => {
    let prev: HeardClock | null = null;
    for (let i = 0; i < 20; i++) {
      // A context that stands still (suspended) while frames go on.
      prev = advanceHeardClock(prev, { contextTime: 2 }, 1_000 + i * FRAME_MS);
      assert.ok(prev.time <= 2);
    }
  });

  test('keeps its last time when the context reads no number', () => {
    const a = advanceHeardClock(null, { contextTime: 2 }, 1_000);
    assert.equal(advanceHeardClock(a, { contextTime: Number.NaN }, 1_016), a);
  });
});

describe('reading the context', () => {
  test('takes whatever the context offers and survives a timestamp that throws', () => {
    const plain = readOutput({ currentTime: 1.5 });
    assert.deepEqual(plain, {
      contextTime: 1.5,
      baseLatency: undefined,
      outputLatency: undefined,
      stamp: null,
      readMs: undefined,
    });
    const throwing = readOutput(
      {
        currentTime: 2,
        baseLatency: 0.01,
        outputLatency: 0.03,
        getOutputTimestamp: () => {
          throw new Error('closed');
        },
      },
      1_234,
    );
    assert.deepEqual(throwing, {
      contextTime: 2,
      baseLatency: 0.01,
      outputLatency: 0.03,
      stamp: null,
      readMs: 1_234,
    });
  });
});
