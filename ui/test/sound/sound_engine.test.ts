import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { IDLE_AFTER, SoundEngine, type BeatSchedule } from '../../src/sound/sound_engine.ts';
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
  const tone = { material: 5, fundamental: 220, intervals: [] };
  /** Steps the scheduler every 25 ms of the hand clock for `seconds`. */
  function run(ctx: ReturnType<typeof fakeContext>, ticker: ReturnType<typeof handTicker>, seconds: number) {
    for (let t = 0; t < seconds; t += 0.025) {
      ctx.currentTime += 0.025;
      ticker.fire();
    }
  }
  /** A schedule that never runs out: a beat every half second from `from`. */
  function steady(from: number): BeatSchedule {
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

  const cases: { name: string; act: (engine: SoundEngine, now: number) => void; stops: boolean }[] = [
    { name: 'nothing registered', act: () => {}, stops: true },
    {
      name: 'a ball swinging',
      act: (engine, now) => engine.register(steady(now + 0.06), tone),
      stops: false,
    },
    {
      name: 'a ball swinging in a paused scene',
      act: (engine, now) => {
        engine.register(steady(now + 0.06), tone);
        engine.setPaused(true);
      },
      stops: true,
    },
    {
      name: 'a ball stopped, its last beats rung out',
      act: (engine, now) => {
        const schedule = steady(now + 0.06);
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
    engine.register(steady(ctx.currentTime + 0.06), tone);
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
