import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { SoundEngine, type BeatSchedule } from '../../src/sound/sound_engine.ts';
import { REST_GRACE_MS } from '../../src/sound/context_rest.ts';
import { handTicker } from '../../src/sound/ticker.ts';
import { FakeContext } from './fake_audio.ts';

/** A live context stand-in: suspend stops its clock, resume lets it run again. */
class SuspendableContext extends FakeContext {
  readonly calls: string[] = [];
  suspend() {
    this.calls.push('suspend');
    this.state = 'suspended';
    return Promise.resolve();
  }
  resume() {
    this.calls.push('resume');
    this.state = 'running';
    return Promise.resolve();
  }
}

/** A schedule with beats every `beat` s from `start`. */
function everyBeat(start: number, beat = 0.5): BeatSchedule {
  let next = 0;
  return {
    beat_duration: beat,
    beats_until(horizon: number) {
      const out: number[] = [];
      while (start + next * beat < horizon) out.push(start + next++ * beat, next === 1 ? 1 : 0);
      return out;
    },
  };
}

const TONE = { material: 5, fundamental: 220, intervals: [] };

/** An engine on a hand-run clock: `run(s)` moves wall and context time on, stepping the ticker. */
function restingRig() {
  const ctx = new SuspendableContext();
  const ticker = handTicker();
  let wallMs = 1_000;
  let busy = false;
  const engine = new SoundEngine({
    context: ctx as unknown as BaseAudioContext,
    ticker,
    defer: () => {},
    frameClock: () => wallMs,
  });
  engine.keepAwakeWhile(() => busy);
  const run = (seconds: number) => {
    for (let ms = 0; ms < seconds * 1000; ms += 25) {
      wallMs += 25;
      if (ctx.state === 'running') ctx.currentTime += 0.025;
      ticker.fire();
    }
  };
  return {
    ctx,
    ticker,
    engine,
    run,
    setBusy: (flag: boolean) => (busy = flag),
    get wallMs() {
      return wallMs;
    },
  };
}

const grace = REST_GRACE_MS / 1000;

describe('the engine rests its context', () => {
  test('after the grace period of quiet, with its scheduler; the scene clock runs on', () => {
    const rig = restingRig();
    rig.run(grace - 0.1);
    assert.equal(rig.engine.resting, false);
    rig.run(0.2);
    assert.equal(rig.engine.resting, true);
    assert.deepEqual(rig.ctx.calls, ['suspend']);
    assert.equal(rig.ticker.running, false, 'the scheduler sleeps with the context');
    const t = rig.engine.now();
    rig.run(30);
    assert.ok(Math.abs(rig.engine.now() - t - 30) < 1e-6, 'thirty seconds pass on the scene clock');
  });

  const cases: [string, (rig: ReturnType<typeof restingRig>) => void, boolean][] = [
    ['a registered schedule keeps it awake', (rig) => rig.engine.register(everyBeat(0.06), TONE), false],
    [
      'a paused scene with a sounding ball stays awake, to resume on time',
      (rig) => {
        rig.engine.register(everyBeat(0.06), TONE);
        rig.engine.setPaused(true);
      },
      false,
    ],
    [
      'a paused scene whose last beat still rings rests: the paused master is silent',
      (rig) => {
        const schedule = everyBeat(0.06);
        rig.engine.register(schedule, TONE);
        rig.engine.unregister(schedule);
        rig.engine.click(rig.engine.now(), true, TONE, 7);
        rig.engine.setPaused(true);
      },
      true,
    ],
    [
      'a beat ringing for 7 s keeps it awake',
      (rig) => rig.engine.click(rig.engine.now(), true, TONE, 7),
      false,
    ],
    ['a stage that draws (a drag) keeps it awake', (rig) => rig.setBusy(true), false],
    [
      'muted, a schedule still hands out beats: awake',
      (rig) => {
        rig.engine.setMuted(true);
        rig.engine.register(everyBeat(0.06), TONE);
      },
      false,
    ],
  ];
  for (const [name, setUp, rests] of cases) {
    test(`${name}, ${grace + 3} s on`, () => {
      const rig = restingRig();
      setUp(rig);
      rig.run(grace + 3);
      assert.equal(rig.engine.resting, rests);
    });
  }

  test('a ringing tail rests the grace period after it ends', () => {
    const rig = restingRig();
    rig.engine.click(rig.engine.now(), true, TONE, 4);
    rig.run(4 + grace - 0.2);
    assert.equal(rig.engine.resting, false);
    rig.run(0.4);
    assert.equal(rig.engine.resting, true);
  });
});

describe('waking the context', () => {
  test('a start wakes it; beat 0 lands where the context resumes, the lead on, never late', () => {
    const rig = restingRig();
    rig.run(grace + 1);
    assert.equal(rig.engine.resting, true);
    const frozen = rig.ctx.currentTime;
    const t = rig.engine.now();
    rig.engine.register(everyBeat(t + 0.06), TONE);
    assert.equal(rig.engine.resting, false);
    assert.deepEqual(rig.ctx.calls, ['suspend', 'resume']);
    assert.equal(rig.ticker.running, true);
    assert.equal(rig.engine.now(), t, 'the scene clock runs on unbroken');
    const starts = rig.ctx.sources.map((s) => s.startedAt);
    assert.ok(starts.length > 0);
    for (const at of starts) assert.ok(Math.abs(at! - (frozen + 0.06)) < 1e-9, `beat 0 at ${at}`);
    assert.equal(rig.engine.lateBeats, 0);
    // What the context rendered before the rest belongs to the scene time it had then; what it
    // renders from the wake on, to the scene time moved on by the rest.
    assert.equal(rig.engine.sceneTimeAt(frozen - 0.5), frozen - 0.5);
    assert.ok(Math.abs(rig.engine.sceneTimeAt(frozen + 0.06) - (t + 0.06)) < 1e-9);
    rig.run(1);
    assert.ok(Math.abs(rig.engine.now() - (t + 1)) < 1e-6);
    const later = rig.ctx.sources.map((s) => s.startedAt!).filter((at) => at > frozen + 0.1);
    assert.ok(
      later.some((at) => Math.abs(at - (frozen + 0.56)) < 1e-9),
      'beat 1 half a second on',
    );
  });

  test('until the woken context has run a while, a start leads by more than its bursts', () => {
    const rig = restingRig();
    rig.run(grace + 1);
    void rig.engine.resume();
    assert.ok(rig.engine.startLead() >= 0.1, String(rig.engine.startLead()));
    rig.run(0.3);
    assert.ok(rig.engine.startLead() >= 0.1, 'nor while it settles');
    rig.run(0.3);
    assert.equal(rig.engine.startLead(), 0.06);
  });

  test('input wakes it and starts the quiet over; a resume of the scene wakes it too', () => {
    const rig = restingRig();
    rig.engine.setPaused(true);
    rig.run(grace + 1);
    assert.equal(rig.engine.resting, true);
    void rig.engine.resume();
    assert.equal(rig.engine.resting, false);
    rig.run(grace - 0.2);
    assert.equal(rig.engine.resting, false);
    rig.run(0.4);
    assert.equal(rig.engine.resting, true);
    rig.engine.setPaused(false, rig.engine.now());
    assert.equal(rig.engine.resting, false);
    assert.equal(rig.ctx.state, 'running');
  });

  test('a context that refuses to suspend stays awake, its clock unbroken', async () => {
    const rig = restingRig();
    rig.ctx.suspend = () => {
      rig.ctx.calls.push('suspend');
      return Promise.reject(new Error('no'));
    };
    rig.run(grace + 0.1);
    const t = rig.engine.now();
    await Promise.resolve();
    await Promise.resolve();
    assert.equal(rig.engine.resting, false);
    assert.equal(rig.ticker.running, true);
    assert.equal(rig.engine.now(), t);
  });
});
