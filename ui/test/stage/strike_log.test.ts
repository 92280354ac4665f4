import { before, test } from 'node:test';
import assert from 'node:assert/strict';
import { pauseScene, resumeScene } from '../../src/stage/controls/pause.ts';
import { loadScene } from '../../src/stage/scene/scene.ts';
import { startSounding } from '../../src/stage/scene/sounding.ts';
import { logStrikes } from '../../src/stage/strike_log.ts';
import { COUNT_IN } from '../../src/music/timing/due_strike.ts';
import { practiceOff } from '../../src/store/practice_store.ts';
import { loadCore, makeStage, type FakeEngine } from './fixtures.ts';

before(loadCore);

/** Reads every registered schedule to `horizon`, as the engine's scheduler does. */
function handOut(engine: FakeEngine, horizon: number): void {
  for (const schedule of [...engine.registry.keys()]) schedule.beats_until(horizon);
}

const round = (t: number) => Math.round(t * 1000) / 1000;

/** A lead at 120 bpm under a one-bar count-in and the gap trainer (one bar played, one rested),
 *  and a ball at 90 bpm; the lead let go at 10 s. */
function practising() {
  const practice = practiceOff();
  practice.countIn = 1;
  practice.gap = { on: true, play: 1, mute: 1, random: 0 };
  const t = makeStage({ settings: { practice } });
  const log = logStrikes(t.engine, () => t.stage);
  loadScene(
    t.stage,
    [120, 90].map((bpm, i) => ({ x: 0.3 + 0.3 * i, length: 0.4, material: 3, bpm, angle: 0.5 })),
    false,
  );
  startSounding(t.stage, t.stage.scene[0]!, 'release');
  return { ...t, log };
}

test("the log holds each strike with its ball, level, beat of the lead's bar, rests and count-in marked", () => {
  const { stage, engine, log } = practising();
  handOut(engine, 12.3);
  engine.time = 12.3;
  startSounding(stage, stage.scene[1]!);
  handOut(engine, 16.1);
  const due = log.due(0, 99).map((s) => [round(s.time), s.ball, s.level, s.position, s.gap]);
  const lead = stage.scene[0]!.seq;
  const other = stage.scene[1]!.seq;
  assert.deepEqual(due, [
    [10.06, COUNT_IN, 'strong', -1, false],
    [10.56, COUNT_IN, 'normal', -1, false],
    [11.06, COUNT_IN, 'normal', -1, false],
    [11.56, COUNT_IN, 'normal', -1, false],
    [12.06, lead, 'strong', 0, false],
    // Three tenths into the lead's first beat: its first beat of the bar.
    [12.36, other, 'strong', 0, false],
    [12.56, lead, 'normal', 1, false],
    [13.027, other, 'normal', 1, false],
    [13.06, lead, 'normal', 2, false],
    [13.56, lead, 'normal', 3, false],
    [13.693, other, 'normal', 3, false],
    // The lead's second bar rests: due, never sounded.
    [14.06, lead, 'strong', 0, true],
    [14.36, other, 'normal', 0, true],
    [14.56, lead, 'normal', 1, true],
    [15.027, other, 'strong', 1, true],
    [15.06, lead, 'normal', 2, true],
    [15.56, lead, 'normal', 3, true],
    [15.693, other, 'normal', 3, true],
    [16.06, lead, 'strong', 0, false],
  ]);
  assert.deepEqual(
    log.due(13, 14).map((s) => round(s.time)),
    [13.027, 13.06, 13.56, 13.693],
  );
});

test('what the engine calls off leaves the log; a pause moves the held strikes by its span', () => {
  const { stage, engine, log } = practising();
  handOut(engine, 13.1);
  // A restart calls off the lead's strikes not yet heard.
  engine.time = 12.7;
  engine.cancel(stage.scene[0]!.schedule!);
  assert.deepEqual(
    log.due(12, 99).map((s) => round(s.time)),
    [12.06, 12.56],
  );

  const again = practising();
  again.log.hold(10);
  handOut(again.engine, 12.7);
  again.engine.time = 12.4;
  pauseScene(again.stage);
  again.engine.time = 20.4;
  resumeScene(again.stage);
  handOut(again.engine, 21);
  // The count-in clicks again on the resume; the lead's beat held at the pause (12.56) comes
  // one beat after the last click, moved as the engine moves it.
  assert.deepEqual(
    again.log.due(12, 99).map((s) => [round(s.time), s.ball]),
    [
      [12.06, 1],
      [20.46, COUNT_IN],
      [20.96, COUNT_IN],
      [22.46, 1],
    ],
  );
});

test('out of a take only the last seconds are kept; a take holds everything from its start', () => {
  const { engine, log } = practising();
  handOut(engine, 14);
  engine.time = 20;
  log.hold(12.5);
  handOut(engine, 20.1);
  assert.equal(log.due(0, 99)[0]!.time < 12.5, true, 'a held take keeps its start');
  log.release();
  handOut(engine, 20.2);
  assert.ok(log.due(0, 99).every((s) => s.time >= 16));
});
