import { before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { ballPositionAt } from '../../../src/stage/scene/ball.ts';
import { pauseScene, resumeScene } from '../../../src/stage/controls/pause.ts';
import { practiceFrame, restingAt } from '../../../src/stage/session/practice_run.ts';
import { loadScene, snapshotScene } from '../../../src/stage/scene/scene.ts';
import { startSounding, stopSounding } from '../../../src/stage/scene/sounding.ts';
import { practiceOff, type PracticeSettings } from '../../../src/store/practice_store.ts';
import { loadCore, makeStage } from '../fixtures.ts';

before(loadCore);

function near(a: readonly number[], b: readonly number[]): void {
  const same = a.length === b.length && a.every((x, i) => Math.abs(x - b[i]!) < 1e-9);
  assert.ok(same, `${a.join()} is not ${b.join()}`);
}

/** A stage with these practice settings and resting balls at the given tempos. */
function practising(change: (p: PracticeSettings) => void, tempos: number[] = [120], newSeed?: () => number) {
  const practice = practiceOff();
  change(practice);
  const t = makeStage({ settings: { practice }, newSeed });
  loadScene(
    t.stage,
    tempos.map((bpm, i) => ({ x: 0.2 + 0.2 * i, length: 0.4, material: 3, bpm, angle: 0.5 })),
    false,
  );
  return t;
}

/** Pairs (time, mark) a schedule hands out before the horizon. */
function strikes(schedule: { beats_until(h: number): number[] }, horizon: number): [number, number][] {
  const flat = schedule.beats_until(horizon);
  const pairs: [number, number][] = [];
  for (let i = 0; i < flat.length; i += 2) pairs.push([flat[i]!, flat[i + 1]!]);
  return pairs;
}

describe('count-in', () => {
  test('a release into a still scene clicks one bar first; the ball waits and its beat 0 comes a beat after', () => {
    const { stage, engine } = practising((p) => (p.countIn = 1));
    const ball = stage.scene[0]!;
    startSounding(stage, ball, 'release');
    const [clicks, tone] = [...engine.registry].find(([s]) => s !== ball.schedule)!;
    assert.deepEqual(tone.intervals, []);
    near(strikes(clicks, 99).flat(), [10.06, 1, 10.56, 0, 11.06, 0, 11.56, 0]);
    near(
      strikes(ball.schedule!, 12.1).map(([t]) => t),
      [12.06],
    );
    // Still at its release point through the count-in.
    const rest = ballPositionAt(ball, 10);
    assert.deepEqual(ballPositionAt(ball, 12.05), rest);
    // A second ball let go while one swings comes in on its own beat, without a count-in.
    engine.time = 13;
    startSounding(stage, stage.scene[0]!, 'release');
    const other = practising((p) => (p.countIn = 2), [120, 90]);
    startSounding(other.stage, other.stage.scene[0]!, 'release');
    const registered = other.engine.registry.size;
    startSounding(other.stage, other.stage.scene[1]!, 'release');
    assert.equal(other.engine.registry.size, registered + 1);
    near(strikes(other.stage.scene[1]!.schedule!, 99).slice(0, 1).flat(), [10.06, 1]);
  });

  test("a resume clicks at the lead's tempo and the lead's next beat falls one beat after the last click", () => {
    const { stage, engine } = practising((p) => (p.countIn = 1), [60]);
    const ball = stage.scene[0]!;
    startSounding(stage, ball);
    near(
      strikes(ball.schedule!, 11.1).map(([t]) => t),
      [10.06, 11.06],
    );
    engine.time = 11.3;
    pauseScene(stage);
    const frozen = ballPositionAt(ball, 11.3);
    engine.time = 16.3;
    resumeScene(stage);
    // Clicks from 16.36, a second apart; the next beat (0.76 s after the pause) at 20.36.
    const clicks = [...engine.registry.keys()].find((s) => s !== ball.schedule)!;
    near(
      strikes(clicks, 99).map(([t]) => t),
      [16.36, 17.36, 18.36, 19.36],
    );
    near(
      strikes(ball.schedule!, 20.4).map(([t]) => t),
      [20.36],
    );
    // The scene goes on from where it froze at 19.6; the picture holds it until then.
    assert.ok(Math.abs(stage.session.run.holdUntil - 19.6) < 1e-9);
    const held = ballPositionAt(ball, stage.session.run.holdUntil);
    assert.ok(Math.abs(held.x - frozen.x) < 1e-9 && Math.abs(held.y - frozen.y) < 1e-9);
  });
});

describe('tempo trainer on the stage', () => {
  test("steps the sounding balls on bar lines, keeps their ratio, and stores the player's tempos", () => {
    const { stage } = practising(
      (p) => (p.trainer = { on: true, step: 5, every: 1, unit: 'bars', target: 70 }),
      [60, 90],
    );
    for (const b of stage.scene) startSounding(stage, b);
    const [lead, fast] = stage.scene;
    const leadBeats = strikes(lead!.schedule!, 14).map(([t]) => t);
    // Four beats at 60, then 65 from the bar line at 14.06.
    near(leadBeats, [10.06, 11.06, 12.06, 13.06]);
    const next = strikes(lead!.schedule!, 20).map(([t]) => t);
    near(next.slice(0, 3), [14.06, 14.06 + 60 / 65, 14.06 + 120 / 65]);
    // The 90 ball's beats at 14.06 on are at 97.5.
    const fastBeats = strikes(fast!.schedule!, 15).map(([t]) => t);
    near(fastBeats.slice(6, 8), [14.06, 14.06 + 60 / 97.5]);
    assert.deepEqual(
      snapshotScene(stage).map((e) => e.bpm),
      [60, 90],
    );
    // Stopping everything and starting again goes back to the player's tempo.
    for (const b of stage.scene) stopSounding(stage, b);
    startSounding(stage, lead!);
    near(
      strikes(lead!.schedule!, 12.1).map(([t]) => t),
      [10.06, 11.06, 12.06],
    );
  });
});

describe('gap trainer on the stage', () => {
  test('play one bar, rest one: resting beats are not handed out and the picture dims exactly them', () => {
    const { stage } = practising((p) => (p.gap = { on: true, play: 1, mute: 1, random: 0 }), [120, 240]);
    for (const b of stage.scene) startSounding(stage, b);
    const [lead, fast] = stage.scene;
    const heard = strikes(lead!.schedule!, 14.06).map(([t]) => t);
    // Bars of 2 s: beats of the first and third bars only.
    near(heard, [10.06, 10.56, 11.06, 11.56]);
    const fastHeard = strikes(fast!.schedule!, 16.06).map(([t]) => t);
    assert.equal(fastHeard.length, 16);
    assert.ok(fastHeard.every((t) => Math.floor((t - 10.06 + 1e-9) / 2) % 2 === 0));
    for (let t = 10.1; t < 16; t += 0.25)
      assert.equal(restingAt(stage, fast!, t), Math.floor((t - 10.06) / 2) % 2 === 1, `t ${t}`);
  });

  test('beats left out at random follow the seeds handed in, and every new run draws again', () => {
    const runs = (newSeed: () => number) => {
      const { stage } = practising(
        (p) => (p.gap = { on: true, play: 1, mute: 0, random: 50 }),
        [120],
        newSeed,
      );
      const ball = stage.scene[0]!;
      return [0, 1].map(() => {
        startSounding(stage, ball);
        const beats = strikes(ball.schedule!, 40).map(([t]) => Math.round((t - ball.start) * 2));
        stopSounding(stage, ball);
        return beats;
      });
    };
    const [one, again] = runs(() => 5);
    assert.ok(one!.length > 20 && one!.length < 60, `${one!.length} of 60 beats sound`);
    assert.deepEqual(again, one, 'the same seed leaves out the same beats');
    let next = 1;
    const [first, second] = runs(() => next++);
    assert.notDeepEqual(second, first, 'a new run, other beats');
  });

  test('a beat 0 handed out inside register rests by the same draw as one read later', () => {
    // The live engine hands beat 0 out as the schedule is registered; an export reads it after
    // every ball has started. Every beat left out: beat 0 too, either way.
    const { stage, engine } = practising(
      (p) => (p.gap = { on: true, play: 1, mute: 0, random: 100 }),
      [120, 90],
    );
    const handed: number[] = [];
    const register = engine.register.bind(engine);
    engine.register = (schedule, tone) => {
      register(schedule, tone);
      handed.push(...strikes(schedule, engine.time + 0.1).map(([t]) => t));
    };
    loadScene(stage, snapshotScene(stage), true, { at: 10.06, countIn: false, tempoScale: 1 });
    assert.deepEqual(handed, []);
  });
});

describe('session timer', () => {
  test("counts sounded time only and ends a timed session on the lead's next bar line", () => {
    const { stage, engine } = practising((p) => (p.timer.minutes = 1), [60]);
    startSounding(stage, stage.scene[0]!);
    const frame = (t: number) => {
      engine.time = t;
      return practiceFrame(stage, t);
    };
    assert.equal(frame(10), false);
    assert.equal(frame(40), false);
    pauseScene(stage);
    assert.equal(frame(40), false);
    engine.time = 100;
    resumeScene(stage);
    assert.equal(frame(100), false);
    // 30 s sounded before the pause; the minute is up at 130, the next bar line is 134.06 + 60.
    assert.equal(frame(129.9), false);
    assert.equal(frame(130.1), false);
    assert.ok(Math.abs(stage.session.ends.timer! - 134.06) < 1e-9, String(stage.session.ends.timer));
    assert.equal(frame(134.07), false);
    assert.equal(frame(134.12), true);
  });
});
