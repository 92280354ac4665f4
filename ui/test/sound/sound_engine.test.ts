import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { SoundEngine, type BeatSchedule } from '../../src/sound/sound_engine.ts';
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
