import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import {
  IDLE_AFTER,
  ringLength,
  SoundEngine,
  START_LEAD,
  type BeatSchedule,
} from '../../src/sound/sound_engine.ts';
import { REST_AFTER_MS, WAKE_SETTLE_MS } from '../../src/sound/output_rest.ts';
import { voiceLength } from '../../src/sound/voices.ts';
import { handTicker } from '../../src/sound/ticker.ts';
import { fakeContext } from './fake_audio.ts';

/** A schedule that hands out one beat at `time`, once. */
function oneBeat(time: number): BeatSchedule & { asked: number } {
  let given = false;
  return {
    asked: 0,
    beat_duration: 0.5,
    beats_until(horizon: number) {
      this.asked++;
      if (given || time >= horizon) return [];
      given = true;
      return [time, 1];
    },
  };
}

/** A schedule that never runs out: a beat every half second from `from`. */
function steadyBeats(from: number): BeatSchedule {
  let next = from;
  return {
    beat_duration: 0.5,
    beats_until(horizon: number) {
      const out: number[] = [];
      for (; next < horizon; next += 0.5) out.push(next, 0);
      return out;
    },
  };
}

/** The voice the schedules below play. */
const tone = { material: 5, fundamental: 220, intervals: [] };

describe('the engine and its ticker', () => {
  test('the ticker handed in runs the scheduler until the engine is disposed', () => {
    const ctx = fakeContext();
    const ticker = handTicker();
    const engine = new SoundEngine({ context: ctx, ticker, defer: () => {} });
    assert.equal(ticker.running, true);
    const schedule = oneBeat(0.05);
    engine.register(schedule, { material: 5, fundamental: 220, intervals: [] });
    const asked = schedule.asked;
    ticker.fire();
    assert.equal(schedule.asked, asked + 1);
    assert.ok(ctx.sources.length > 0, 'the beat was played');
    engine.dispose();
    assert.equal(ticker.running, false);
    engine.tick();
    assert.equal(schedule.asked, asked + 1, 'a disposed engine hands out nothing');
    engine.dispose();
  });
});

describe('the scheduler at rest', () => {
  /** Steps the scheduler every 25 ms of the hand clock for `seconds`. */
  function run(ctx: ReturnType<typeof fakeContext>, ticker: ReturnType<typeof handTicker>, seconds: number) {
    for (let t = 0; t < seconds; t += 0.025) {
      ctx.currentTime += 0.025;
      ticker.fire();
    }
  }
  const cases: { name: string; act: (engine: SoundEngine, now: number) => void; stops: boolean }[] = [
    { name: 'nothing registered', act: () => {}, stops: true },
    {
      name: 'a ball swinging',
      act: (engine, now) => engine.register(steadyBeats(now + 0.06), tone),
      stops: false,
    },
    {
      name: 'a ball swinging in a paused scene',
      act: (engine, now) => {
        engine.register(steadyBeats(now + 0.06), tone);
        engine.setPaused(true);
      },
      stops: true,
    },
    {
      name: 'a ball stopped, its last beats rung out',
      act: (engine, now) => {
        const schedule = steadyBeats(now + 0.06);
        engine.register(schedule, tone);
        engine.unregister(schedule);
      },
      stops: true,
    },
  ];
  for (const { name, act, stops } of cases) {
    test(`${name}: the timer ${stops ? 'stops' : 'runs on'}`, () => {
      const ctx = fakeContext();
      const ticker = handTicker();
      const engine = new SoundEngine({ context: ctx, ticker, defer: () => {} });
      act(engine, ctx.currentTime);
      run(ctx, ticker, IDLE_AFTER - 0.2);
      assert.equal(ticker.running, true, 'not before the quiet has lasted');
      run(ctx, ticker, 60);
      assert.equal(ticker.running, !stops);
      engine.dispose();
    });
  }

  test('a start or a resume after the rest restarts the timer and its beats are placed', () => {
    const ctx = fakeContext();
    const ticker = handTicker();
    const engine = new SoundEngine({ context: ctx, ticker, defer: () => {} });
    run(ctx, ticker, 5);
    assert.equal(ticker.running, false);
    engine.register(steadyBeats(ctx.currentTime + 0.06), tone);
    assert.equal(ticker.running, true);
    engine.setPaused(true);
    run(ctx, ticker, 5);
    assert.equal(ticker.running, false, 'a paused scene rests too');
    const before = ctx.sources.length;
    engine.setPaused(false);
    assert.equal(ticker.running, true);
    run(ctx, ticker, 1);
    assert.ok(ctx.sources.length > before, 'the beats after the resume are handed out');
    engine.dispose();
  });
});

describe('the output at rest', () => {
  /** An engine on a hand clock: the audio clock and the wall clock move together. */
  function restingRig(suspend: () => Promise<void> = () => Promise.resolve()) {
    const ctx = fakeContext();
    const ticker = handTicker();
    let ms = 0;
    const calls: string[] = [];
    const output = {
      suspend: () => {
        calls.push('suspend');
        return suspend();
      },
      resume: () => {
        calls.push('resume');
        return Promise.resolve();
      },
    };
    const engine = new SoundEngine({ context: ctx, ticker, defer: () => {}, frameClock: () => ms, output });
    const run = (seconds: number) => {
      for (let t = 0; t < seconds - 1e-9; t += 0.025) {
        ctx.currentTime += 0.025;
        ms += 25;
        ticker.fire();
      }
    };
    return { ctx, ticker, engine, calls, run, wait: (s: number) => (ms += s * 1000) };
  }

  test('a quiet page rests its output after the quiet, and only then', () => {
    const { ticker, engine, calls, run } = restingRig();
    run(REST_AFTER_MS / 1000 - 0.5);
    assert.deepEqual(calls, []);
    assert.equal(ticker.running, true, 'the timer reckons the quiet');
    run(1);
    assert.deepEqual(calls, ['suspend']);
    assert.equal(engine.outputResting, true);
    assert.equal(ticker.running, false, 'nothing wakes a resting page');
    engine.dispose();
  });

  test('what keeps the output awake: a ball, a paused ball, a ring, a hover', () => {
    const cases: [string, (rig: ReturnType<typeof restingRig>) => void][] = [
      ['a ball swinging', ({ engine, ctx }) => engine.register(steadyBeats(ctx.currentTime + 0.06), tone)],
      [
        'a paused ball',
        ({ engine, ctx }) => {
          engine.register(steadyBeats(ctx.currentTime + 0.06), tone);
          engine.setPaused(true);
        },
      ],
      [
        'hovers every few seconds',
        ({ engine, run }) => {
          for (let i = 0; i < 8; i++) {
            run(REST_AFTER_MS / 2000);
            engine.wakeOutput();
          }
        },
      ],
    ];
    for (const [name, act] of cases) {
      const rig = restingRig();
      act(rig);
      rig.run(REST_AFTER_MS / 2000);
      assert.deepEqual(rig.calls, [], name);
      rig.engine.dispose();
    }

    // The last beat's ring keeps it awake; the quiet starts when the ring ends.
    const rig = restingRig();
    const schedule = steadyBeats(0.06);
    const long = { ...tone, material: 11 };
    rig.engine.register(schedule, long);
    rig.run(0.2);
    rig.engine.unregister(schedule);
    const ringsUntil = 0.06 + voiceLength(rig.engine, long.material, ringLength(schedule.beat_duration));
    assert.ok(ringsUntil > 1.5, 'a ring that outlasts the start of the quiet');
    rig.run(ringsUntil + REST_AFTER_MS / 1000 - 0.5 - rig.ctx.currentTime);
    assert.deepEqual(rig.calls, [], 'not within the ring and the quiet after it');
    rig.run(1);
    assert.deepEqual(rig.calls, ['suspend']);
    rig.engine.dispose();
  });

  test('a paused scene with balls keeps its output awake however long the pause, so a resume sounds at once', () => {
    // A woken output loses or delays what it plays while it settles (2.5 s), and a resume
    // cannot wait for it: the swings go on from where they froze, at the press.
    const { engine, ctx, calls, run, ticker } = restingRig();
    engine.register(steadyBeats(ctx.currentTime + 0.06), tone);
    run(0.3);
    engine.setPaused(true);
    run(3 * (REST_AFTER_MS / 1000));
    assert.deepEqual(calls, []);
    assert.equal(engine.outputResting, false);
    assert.equal(ticker.running, false, 'the timer rests all the same');
    const before = ctx.sources.length;
    engine.setPaused(false);
    assert.ok(ctx.sources.length > before, 'the beat taken back is placed at the resume');
    assert.equal(engine.startLead(), START_LEAD, 'nothing to wait for');
    engine.dispose();
  });

  test('a wake resumes the output, and a start waits until it has settled', () => {
    const { engine, calls, run, wait, ticker } = restingRig();
    run(REST_AFTER_MS / 1000 + 0.1);
    const settle = WAKE_SETTLE_MS / 1000;
    assert.ok(engine.startLead() >= settle, 'a start while resting waits the whole settle');
    wait(30);
    engine.wakeOutput();
    assert.deepEqual(calls, ['suspend', 'resume']);
    assert.equal(ticker.running, true);
    assert.ok(engine.startLead() >= settle, `just woken: ${engine.startLead()}`);
    run(1);
    const lead = engine.startLead();
    assert.ok(lead >= settle - 1 && lead < settle, `a second later: ${lead}`);
    run(settle);
    assert.equal(engine.startLead(), START_LEAD, 'settled: the usual lead');
    engine.dispose();
  });

  test('an output that refuses to rest stays awake, with nothing to wait for', async () => {
    const { engine, calls, run } = restingRig(() => Promise.reject(new Error('no')));
    run(REST_AFTER_MS / 1000 + 0.1);
    await Promise.resolve();
    assert.deepEqual(calls, ['suspend']);
    assert.equal(engine.outputResting, false);
    assert.equal(engine.startLead(), START_LEAD);
    engine.dispose();
  });
});

describe('a start reaches only its own beats', () => {
  /** A beat every half second from `from`, remembering each beat it gave. */
  function recordedBeats(from: number): BeatSchedule & { given: number[] } {
    let next = from;
    return {
      given: [],
      beat_duration: 0.5,
      beats_until(horizon: number) {
        const out: number[] = [];
        for (; next < horizon; next += 0.5) {
          out.push(next, 0);
          this.given.push(next);
        }
        return out;
      },
    };
  }

  test("a start with a long lead places its own beat 0 early and no other ball's beats", () => {
    const ctx = fakeContext();
    const ticker = handTicker();
    let ms = 0;
    const engine = new SoundEngine({
      context: ctx,
      ticker,
      defer: () => {},
      frameClock: () => ms,
      output: null,
    });
    const step = (seconds: number, ahead = 0) => {
      ctx.currentTime += seconds + ahead;
      ms += seconds * 1000;
      ticker.fire();
    };
    const a = recordedBeats(0.06);
    engine.register(a, tone);
    for (let i = 0; i < 40; i++) step(0.025);
    // The context leaps 0.4 s in one step: it renders that far ahead, and a start must lead more.
    step(0.025, 0.375);
    const now = ctx.currentTime;
    const lead = engine.startLead();
    assert.ok(lead > 0.4, `the lead grew: ${lead}`);
    assert.ok(
      [0, 1, 2, 3, 4, 5].map((k) => 0.06 + 0.5 * k).some((t) => t > now + 0.1 && t < now + lead),
      "a beat of the swinging ball lies within the new start's lead",
    );
    const handed = a.given.filter((t) => t <= now + 0.1).length;
    const b = recordedBeats(now + lead);
    engine.register(b, tone);
    assert.deepEqual(b.given, [now + lead], "the new ball's beat 0 is placed at once");
    assert.equal(a.given.length, handed, "the swinging ball's beats still come a step at a time");
    engine.dispose();
  });
});

describe('disposal', () => {
  test('renderings still queued are dropped: none is made after the engine is gone', async () => {
    const made: number[] = [];
    const offline = (globalThis as { OfflineAudioContext?: unknown }).OfflineAudioContext;
    (globalThis as { OfflineAudioContext?: unknown }).OfflineAudioContext = class {
      constructor() {
        made.push(1);
        throw new Error('not here');
      }
    };
    try {
      const steps: (() => void)[] = [];
      const engine = new SoundEngine({
        context: fakeContext(),
        ticker: handTicker(),
        defer: (s) => steps.push(s),
      });
      engine.register(steadyBeats(0.06), tone);
      engine.register(steadyBeats(0.06), { ...tone, material: 2 });
      engine.dispose();
      // Each rendering settles before the next is deferred: let every one run its course.
      for (let i = 0; i < 10; i++) {
        steps.splice(0).forEach((step) => step());
        await new Promise((resolve) => setImmediate(resolve));
      }
      assert.deepEqual(made, []);
    } finally {
      (globalThis as { OfflineAudioContext?: unknown }).OfflineAudioContext = offline;
    }
  });
});
