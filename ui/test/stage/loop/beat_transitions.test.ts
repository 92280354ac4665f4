// The stage and the real sound engine on the real core, with the audio clock and the scheduler
// driven by hand: through pause, restart and resize, every beat is handed out once and heard
// once, on its grid. What is "heard" is read off the sources the engine starts: a strike's noise
// burst that was not stopped before its start.
import { before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { SoundEngine, TICK_MS } from '../../../src/sound/sound_engine.ts';
import { handTicker } from '../../../src/sound/ticker.ts';
import { onVisibilityChange, pauseScene, resumeScene } from '../../../src/stage/controls/pause.ts';
import { editBall, loadScene } from '../../../src/stage/scene/scene.ts';
import { reflowOnResize } from '../../../src/stage/scene/spacing.ts';
import { fakeContext, type FakeSource } from '../../sound/fake_audio.ts';
import { loadCore, makeStage } from '../fixtures.ts';

before(loadCore);

const ORGAN = 5;
const TICK = TICK_MS / 1000;

function swinging(bpm: number) {
  const { stage } = makeStage();
  const ctx = fakeContext();
  ctx.currentTime = 10;
  const ticker = handTicker();
  // The frame clock moves with the audio clock, as on a context that renders no further ahead.
  const frameClock = () => ctx.currentTime * 1000;
  const engine = new SoundEngine({ context: ctx, ticker, defer: () => {}, frameClock });
  stage.engine = engine;
  loadScene(stage, [{ x: 0.5, length: 0.4, material: ORGAN, bpm, angle: 0.5 }], true);
  const ball = stage.scene[0]!;
  let nextTick = 10 + TICK;
  /** Moves the clock to `to`, running the scheduler every 25 ms on the way. */
  const advance = (to: number) => {
    for (; nextTick <= to + 1e-9; nextTick += TICK) {
      ctx.currentTime = nextTick;
      ticker.fire();
    }
    ctx.currentTime = to;
  };
  const bursts = () => ctx.sources.filter((s) => s.kind === 'buffer' && s.buffer === engine.noise);
  /** Start times of the strikes that will be heard, in order. */
  const heard = () =>
    bursts()
      .filter((s) => !s.silenced)
      .map((s) => s.startedAt!)
      .sort((a, b) => a - b);
  const called = () => bursts().filter((s: FakeSource) => s.silenced);
  return { stage, ctx, engine, ball, advance, heard, called };
}

function assertTimes(actual: number[], expected: number[], what: string): void {
  assert.equal(actual.length, expected.length, `${what}: ${actual} is not ${expected}`);
  actual.forEach((t, i) =>
    assert.ok(Math.abs(t - expected[i]!) < 1e-9, `${what}: ${actual} is not ${expected}`),
  );
}

describe('beats through a pause', () => {
  type Case = { early: number; bpm: number; how: 'button' | 'hidden' };
  const cases: Case[] = [0.3, 0.09, 0.05, 0.01].flatMap((early) =>
    [60, 240].map((bpm): Case => ({ early, bpm, how: 'button' })),
  );
  // The automatic pause on hiding the page.
  cases.push({ early: 0.05, bpm: 240, how: 'hidden' }, { early: 0.01, bpm: 60, how: 'hidden' });

  for (const { early, bpm, how } of cases) {
    test(`paused ${early} s before a beat at ${bpm} bpm (${how}): every beat heard once, the rest moved by the pause`, () => {
      const { stage, ctx, engine, ball, advance, heard, called } = swinging(bpm);
      const beat = 60 / bpm;
      const start = ball.start;
      const pausedAt = start + 3 * beat - early;
      advance(pausedAt);
      if (how === 'button') pauseScene(stage);
      else onVisibilityChange(stage, true);
      const span = 1.3;
      advance(pausedAt + span);
      assert.deepEqual(
        heard().filter((t) => t > pausedAt),
        [],
        'nothing is heard while paused',
      );
      if (how === 'button') resumeScene(stage);
      else onVisibilityChange(stage, false);
      const end = pausedAt + span + 3 * beat;
      advance(end);
      // Beats up to the clock are all handed out by now; later ones may not be yet.
      const expected = Array.from({ length: 8 }, (_, k) => start + k * beat)
        .map((t) => (t > pausedAt ? t + span : t))
        .filter((t) => t < end);
      assertTimes(
        heard().filter((t) => t < end),
        expected,
        'strikes',
      );
      // A beat handed out before the pause was called off at once, not left to ring out.
      if (early <= 0.05) {
        assert.ok(called().length >= 1, 'the beat after the pause moment was handed out, and called off');
        for (const s of called()) assert.ok(Math.abs(s.startedAt! - (start + 3 * beat)) < 1e-9);
      }
      assert.equal(engine.lateBeats, 0);
      assert.ok(ctx.currentTime > 0);
    });
  }

  test('a second pause before the beats taken back by the first are placed keeps their order', () => {
    const { stage, ball, advance, heard } = swinging(240);
    const start = ball.start;
    advance(start + 2 * 0.25 - 0.02);
    pauseScene(stage);
    advance(start + 2 * 0.25 - 0.02 + 1);
    resumeScene(stage);
    pauseScene(stage);
    advance(start + 2 * 0.25 - 0.02 + 2);
    resumeScene(stage);
    advance(start + 2 * 0.25 - 0.02 + 2 + 0.6);
    assertTimes(
      heard(),
      [0, 1, 2, 3, 4].map((k) => start + k * 0.25 + (k >= 2 ? 2 : 0)),
      'strikes',
    );
  });
});

describe('beats through a restart and a resize', () => {
  test('a restart 0.06 s before a beat calls that beat off: only the new beat 0 sounds then', () => {
    const { stage, ball, advance, heard, called } = swinging(120);
    const start = ball.start;
    const restart = start + 2 * 0.5 - 0.06;
    advance(restart);
    editBall(stage, 0, { material: 6 });
    assert.equal(ball.start, restart + 0.06);
    advance(restart + 1.2);
    assertTimes(heard(), [start, start + 0.5, restart + 0.06, restart + 0.56, restart + 1.06], 'strikes');
    assert.equal(called().length, 1);
  });

  test('forty resizes 16 ms apart: the same start, the same grid, no second beat 0', () => {
    const { stage, ball, advance, heard } = swinging(120);
    const start = ball.start;
    const schedule = ball.schedule;
    let now = 10.3;
    for (let i = 0; i < 40; i++) {
      advance(now);
      reflowOnResize(stage, 1280 - 8 * i, 800 - 4 * i);
      now += 0.016;
    }
    advance(now + 1);
    assert.equal(ball.start, start);
    assert.equal(ball.schedule, schedule);
    const beats = Math.floor((now + 1 + 0.1 - start) / 0.5) + 1;
    assertTimes(
      heard(),
      Array.from({ length: beats }, (_, k) => start + k * 0.5),
      'strikes',
    );
  });
});

describe('a late hand-out', () => {
  test('a beat handed out after its time starts at once, whole, and is counted', () => {
    const { ctx, engine, ball, advance, heard } = swinging(120);
    const start = ball.start;
    advance(start + 0.4);
    // The page's thread stalls past beat 1's hand-out and time.
    const stalledTo = start + 0.5 + 0.12;
    ctx.currentTime = stalledTo;
    engine.tick();
    assertTimes(heard(), [start, stalledTo], 'strikes');
    assert.equal(engine.lateBeats, 1);
  });
});
