import { before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { pauseScene, resumeScene } from '../../../src/stage/controls/pause.ts';
import { buildBallViews } from '../../../src/stage/loop/frame_loop.ts';
import { ballPositionAt } from '../../../src/stage/scene/ball.ts';
import { playRoutine, routineFrame, stepRoutine } from '../../../src/stage/session/routine_player.ts';
import type { PlayPart, PlayRoutine, PlayScheme } from '../../../src/stage/session/routine_run.ts';
import type { PartLength } from '../../../src/store/routine_parts.ts';
import { practiceOff } from '../../../src/store/practice_store.ts';
import { beatTimes, loadCore, makeStage } from '../fixtures.ts';

before(loadCore);

const near = (a: number, b: number, what: string) =>
  assert.ok(Math.abs(a - b) < 1e-9, `${what}: ${a} is not ${b}`);

function scheme(bpm: number, countIn = 0): PlayScheme {
  const practice = countIn > 0 ? { ...practiceOff(), countIn } : null;
  return { tempos: [bpm], balls: [{ x: 0.5, length: 0.4, material: 3, bpm }], practice };
}
const bars = (n: number): PartLength => ({ kind: 'bars', bars: n });
const part = (name: string, s: PlayScheme | null, length: PartLength, tempo = 100): PlayPart => ({
  name,
  scheme: s,
  length,
  tempo,
});

/** Runs the frame rule at each time in turn; the times the scene was asked to pause. */
function frames(t: ReturnType<typeof makeStage>, times: number[]): number[] {
  const pauses: number[] = [];
  for (const time of times) {
    t.engine.time = time;
    if (routineFrame(t.stage, time)) pauses.push(time);
  }
  return pauses;
}

describe('a routine on the stage', () => {
  test("each part takes over on the lead ball's bar line, at its tempo share; a missing part is skipped; the end pauses", () => {
    const t = makeStage();
    const routine: PlayRoutine = {
      name: 'Set',
      loop: false,
      parts: [
        part('A', scheme(120), bars(1)),
        part('Gone', null, bars(1)),
        part('B', scheme(90), bars(1), 50),
      ],
    };
    assert.equal(playRoutine(t.stage, routine), true);
    const a = t.stage.scene[0]!;
    near(a.start, 10.06, "A's beat 0");
    // A's bar (4 beats at 120) ends at 12.06; the hand-over comes within 0.2 s of it, not before.
    frames(t, [11, 11.85]);
    assert.equal(t.stage.scene[0], a);
    frames(t, [11.87]);
    assert.deepEqual(t.engine.closes, [12.06]);
    const b = t.stage.scene[0]!;
    assert.notEqual(b, a);
    assert.equal(b.bpm, 45);
    near(b.start, 12.06, "B's beat 0");
    near(beatTimes(b.schedule!, 13.5)[0]!, 12.06, "B's first strike");
    assert.deepEqual(t.stage.session.routine?.place.part, 2);
    assert.equal(t.stage.currentSet?.type === 'scheme' && t.stage.currentSet.name, 'B');
    // One bar at 45 BPM ends 16/3 s later; the pause comes once its strike was heard.
    const end = 12.06 + 16 / 3;
    assert.deepEqual(frames(t, [end - 0.5, end - 0.1, end + 0.04, end + 0.06]), [end + 0.06]);
    assert.equal(t.stage.session.routine, null);
  });

  test('a part with a count-in clicks from the bar line, and its bars count from its beat 0; a pause moves them on', () => {
    const t = makeStage();
    const routine: PlayRoutine = {
      name: 'Set',
      loop: true,
      parts: [part('A', scheme(120), bars(1)), part('B', scheme(60, 1), bars(1))],
    };
    playRoutine(t.stage, routine);
    frames(t, [11.9]);
    assert.equal(t.stage.session.practice.countIn, 1);
    const clicks = t.stage.session.run.countIn!;
    assert.deepEqual(
      clicks.clicks.map((c) => c.time),
      [12.06, 13.06, 14.06, 15.06],
    );
    const b = t.stage.scene[0]!;
    near(b.start, 16.06, "B's beat 0 one beat after the last click");
    // Paused for 10 s in the middle of B's bar: it ends 10 s later than it would have.
    t.engine.time = 17;
    pauseScene(t.stage);
    t.engine.time = 27;
    t.stage.session.practice.countIn = 0;
    resumeScene(t.stage);
    frames(t, [29.7]);
    assert.equal(t.stage.scene[0], b);
    frames(t, [29.9]);
    assert.notEqual(t.stage.scene[0], b, 'the routine loops round to A');
    near(t.stage.scene[0]!.start, 30.06, "A's beat 0 on B's closing line");
  });

  test('a timed part ends on the first bar line once its minutes are up', () => {
    const t = makeStage();
    const minute: PartLength = { kind: 'minutes', minutes: 1 };
    playRoutine(t.stage, { name: 'Set', loop: true, parts: [part('A', scheme(90), minute)] });
    // Bars of 8/3 s from 10.06: 70.06 falls inside the 23rd, which ends at 71.393.
    const line = 10.06 + 23 * (8 / 3);
    frames(t, [30, 70.1, line - 0.21]);
    assert.deepEqual(t.engine.closes, []);
    frames(t, [line - 0.19]);
    assert.equal(t.engine.closes.length, 1);
    near(t.engine.closes[0]!, line, 'the closing bar line');
    near(t.stage.session.routine!.place.startedAt, line, 'the part again from that line');
  });

  test('Next and Previous step at once, skip missing parts, and wrap only when looping', () => {
    const t = makeStage();
    const parts = [
      part('A', scheme(120), bars(4)),
      part('Gone', null, bars(1)),
      part('C', scheme(80), { kind: 'open' }),
    ];
    playRoutine(t.stage, { name: 'Set', loop: false, parts });
    t.engine.time = 10.5;
    assert.equal(stepRoutine(t.stage, 1), 'C');
    near(t.stage.scene[0]!.start, 10.56, "C's beat 0 as soon as it can be heard");
    assert.equal(stepRoutine(t.stage, 1), null);
    assert.equal(stepRoutine(t.stage, -1), 'A');
    assert.equal(stepRoutine(t.stage, -1), null);
    playRoutine(t.stage, { name: 'Set', loop: true, parts });
    assert.equal(stepRoutine(t.stage, -1), 'C');
    // An open part waits for Next however long it plays.
    assert.deepEqual(frames(t, [100, 1000]), []);
    assert.equal(t.stage.session.routine?.place.part, 2);
    assert.equal(playRoutine(t.stage, { name: 'None', loop: true, parts: [parts[1]!] }), false);
    assert.equal(t.stage.session.routine, null);
  });

  test("across a change of part the last part's balls swing on until its closing line is heard, then the next part's show", () => {
    // At 300 BPM A's beats lie 0.2 s apart: one falls between the hand-over and the line. Paused,
    // nothing of A is to be seen any more.
    const cases: [string, (stage: ReturnType<typeof makeStage>['stage']) => void, boolean][] = [
      ['heard before the line', () => {}, true],
      ['a pause in between', (stage) => pauseScene(stage), false],
    ];
    for (const [what, between, aDrawn] of cases) {
      const t = makeStage();
      playRoutine(t.stage, {
        name: 'Set',
        loop: true,
        parts: [part('A', scheme(300), bars(1)), part('B', scheme(60), bars(1))],
      });
      const a = t.stage.scene[0]!;
      const line = a.start + 0.8;
      frames(t, [line - 0.19]);
      const b = t.stage.scene[0]!;
      assert.notEqual(b, a, what);
      between(t.stage);
      // The output lags the scene clock: the picture is still before A's strike at line - 0.2.
      const heard = line - 0.21;
      const { views } = buildBallViews(t.stage, line - 0.19, 0.02, () => {}, heard);
      assert.equal(views.length, 1, what);
      const seen = ballPositionAt(aDrawn ? a : b, heard);
      assert.deepEqual([views[0]!.x, views[0]!.y], [seen.x, seen.y], `${what}: the ball drawn`);
      const later = buildBallViews(t.stage, line + 0.05, 0.02, () => {}, line + 0.01).views;
      assert.equal(later.length, 1, what);
      const now = ballPositionAt(b, line + 0.01);
      assert.deepEqual([later[0]!.x, later[0]!.y], [now.x, now.y], `${what}: B from its line`);
      assert.equal(t.stage.session.leaving, null, `${what}: A's balls let go`);
      assert.equal(a.motion, null, `${what}: A's swing freed`);
    }
  });

  test("a leaving part's balls are dimmed by its own gap trainer, not by the next part's", () => {
    // A rests every other bar; B carries no gap trainer. Just before the line A is in its resting bar.
    const gapped = { ...practiceOff(), gap: { on: true, play: 1, mute: 1, random: 0 } };
    const a = { ...scheme(300), practice: gapped };
    const b = { ...scheme(60), practice: practiceOff() };
    const t = makeStage();
    playRoutine(t.stage, { name: 'Set', loop: false, parts: [part('A', a, bars(2)), part('B', b, bars(1))] });
    const ball = t.stage.scene[0]!;
    const line = ball.start + 1.6;
    frames(t, [line - 0.19]);
    assert.notEqual(t.stage.scene[0], ball, 'B has taken over');
    const heard = line - 0.21;
    const { views } = buildBallViews(t.stage, line - 0.19, 0.02, () => {}, heard);
    assert.deepEqual(
      views.map((v) => v.resting),
      [true],
    );
  });

  test('a part that carries no practice settings plays under those in use at Play, not the part before', () => {
    const t = makeStage();
    playRoutine(t.stage, {
      name: 'Set',
      loop: false,
      parts: [part('A', scheme(120, 1), bars(1)), part('B', scheme(120), bars(1))],
    });
    assert.equal(t.stage.session.practice.countIn, 1, "A's count-in");
    const a = t.stage.scene[0]!;
    frames(t, [a.start + 2 - 0.19]);
    assert.notEqual(t.stage.scene[0], a, 'B has taken over');
    assert.equal(t.stage.session.practice.countIn, 0, 'B counts in as the player set it');
    near(t.stage.scene[0]!.start, a.start + 2, "B's beat 0 on A's closing line");
  });
});
