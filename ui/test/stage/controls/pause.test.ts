import { before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { ballPositionAt } from '../../../src/stage/scene/ball.ts';
import { onVisibilityChange, pauseScene, resumeScene } from '../../../src/stage/controls/pause.ts';
import { loadScene } from '../../../src/stage/scene/scene.ts';
import { sceneClock } from '../../../src/stage/scene/stage_state.ts';
import { beatTimes, loadCore, makeStage } from '../fixtures.ts';

before(loadCore);

function swinging() {
  const t = makeStage();
  loadScene(t.stage, [{ x: 0.5, length: 0.4, material: 0, bpm: 60, angle: 0.5 }], true);
  return { ...t, ball: t.stage.scene[0]! };
}

describe('pause and resume', () => {
  test('a 5 s pause freezes the picture and moves every later beat 5 s on', () => {
    const { stage, engine, store, chrome, ball } = swinging();
    assert.deepEqual(beatTimes(ball.schedule!, 11.1), [10.06, 11.06]);
    engine.time = 11.3;
    pauseScene(stage);
    const frozen = ballPositionAt(ball, sceneClock(stage));
    engine.time = 16.3;
    assert.deepEqual(ballPositionAt(ball, sceneClock(stage)), frozen);
    assert.equal(engine.paused, true);
    resumeScene(stage);
    assert.equal(engine.paused, false);
    const after = ballPositionAt(ball, sceneClock(stage));
    assert.ok(Math.abs(after.x - frozen.x) < 1e-9 && Math.abs(after.y - frozen.y) < 1e-9);
    const later = beatTimes(ball.schedule!, 18.1);
    assert.equal(later.length, 2);
    [17.06, 18.06].forEach((expected, i) => assert.ok(Math.abs(later[i]! - expected) < 1e-9, String(later)));
    assert.ok(Math.abs(ball.start - 15.06) < 1e-9);
    assert.deepEqual(
      store.writes.filter((w) => w.startsWith('paused')),
      ['paused=true', 'paused=false'],
    );
    assert.deepEqual(chrome.paused, [true, false]);
  });

  test('pausing twice or resuming while running changes nothing', () => {
    const { stage, engine, store } = swinging();
    resumeScene(stage);
    engine.time = 12;
    pauseScene(stage);
    engine.time = 13;
    pauseScene(stage);
    assert.equal(stage.pausedAt, 12);
    assert.equal(store.writes.filter((w) => w.startsWith('paused')).length, 1);
  });
});

describe('page visibility', () => {
  test('hiding pauses and showing resumes the pause that hiding made', () => {
    const { stage, engine } = swinging();
    onVisibilityChange(stage, true);
    assert.deepEqual([stage.paused, stage.autoPaused], [true, true]);
    onVisibilityChange(stage, false);
    assert.deepEqual([stage.paused, stage.autoPaused], [false, false]);
    assert.equal(engine.resumes, 1);
  });

  test('a pause made with the button survives hiding and showing', () => {
    const { stage } = swinging();
    pauseScene(stage);
    onVisibilityChange(stage, true);
    onVisibilityChange(stage, false);
    assert.equal(stage.paused, true);
  });
});
