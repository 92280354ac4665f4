import { before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { GesturePhase } from '../../../src/core/index.ts';
import {
  addRestingBall,
  cycleAccent,
  deleteBall,
  nudgeTempo,
  stepSubdivision,
  stepTone,
  toggleSwing,
} from '../../../src/stage/input/ball_edits.ts';
import { ballPositionAt } from '../../../src/stage/scene/ball.ts';
import { gapCentres } from '../../../src/stage/input/free_spot.ts';
import {
  endDrag,
  hitTestBall,
  pointerDown,
  pointerMove,
  type PointerSurface,
} from '../../../src/stage/input/pointer.ts';
import { editBall, loadScene } from '../../../src/stage/scene/scene.ts';
import type { SceneEntry } from '../../../src/stage/scene/services.ts';
import type { StageSettings } from '../../../src/stage/scene/stage_state.ts';
import { loadCore, makeStage } from '../fixtures.ts';

before(loadCore);

const surface: PointerSurface = { capture() {}, setDragging() {} };

const twoBalls: SceneEntry[] = [
  { x: 0.3, length: 0.4, material: 0, bpm: 90.4, angle: -0.2, seq: 1, playing: true },
  { x: 0.7, length: 0.3, material: 2, note: 12, bpm: 121, seq: 2 },
];

/** Two stages with the same scene: one for the key, one for the menu or pointer it stands for. */
function twins(settings: Partial<StageSettings> = {}) {
  const [a, b] = [makeStage({ settings }), makeStage({ settings })];
  for (const t of [a, b]) loadScene(t.stage, twoBalls, false);
  return { key: a, hand: b };
}

describe('keys change a ball as the menu does, stored the same', () => {
  const tempoCases: [string, Partial<StageSettings>, number, number, number][] = [
    ['→ on a swinging ball', {}, 0, 1, 91],
    ['Shift+← on a resting ball', {}, 1, -10, 111],
    ['→ in musical mode walks to the next mark', { musical: true }, 1, 1, 126],
    ['← in musical mode walks to the mark below', { musical: true }, 0, -1, 88],
  ];
  for (const [name, settings, index, step, typed] of tempoCases) {
    test(`${name} equals typing ${typed} into its Tempo field`, () => {
      const { key, hand } = twins(settings);
      key.engine.time = hand.engine.time = 20;
      assert.equal(nudgeTempo(key.stage, key.stage.scene[index]!, step), true);
      editBall(hand.stage, index, { bpm: typed });
      assert.deepEqual(key.store.scenes.at(-1), hand.store.scenes.at(-1));
      assert.equal(key.stage.scene[index]!.bpm, typed);
      assert.equal(key.stage.scene[index]!.start, hand.stage.scene[index]!.start);
    });
  }

  test('a step that cannot move (300 and up) neither restarts the ball nor stores', () => {
    const t = makeStage();
    loadScene(t.stage, [{ x: 0.5, length: 0.3, material: 1, bpm: 300, seq: 1, playing: true }], false);
    const ball = t.stage.scene[0]!;
    const { start } = ball;
    const writes = t.store.scenes.length;
    t.engine.time = 30;
    assert.equal(nudgeTempo(t.stage, ball, 1), false);
    assert.deepEqual([ball.start, t.store.scenes.length], [start, writes]);
  });

  test('↑ and ↓ fix the next tone as choosing it in the Tone field does; the ends stay put', () => {
    const { key, hand } = twins();
    const free = key.stage.scene[0]!;
    const tone = Math.round(((600 ** 1.5 - 320 ** 1.5) / (600 ** 1.5 - 160 ** 1.5)) * 25);
    assert.equal(stepTone(key.stage, free, 1), true);
    editBall(hand.stage, 0, { note: tone + 1 });
    assert.deepEqual(key.store.scenes.at(-1), hand.store.scenes.at(-1));
    assert.equal(stepTone(key.stage, key.stage.scene[1]!, -1), true);
    editBall(hand.stage, 1, { note: 11 });
    assert.deepEqual(key.store.scenes.at(-1), hand.store.scenes.at(-1));

    const t = makeStage();
    loadScene(t.stage, [{ x: 0.5, length: 0.3, material: 1, note: 25, bpm: 60, seq: 1 }], false);
    const writes = t.store.scenes.length;
    assert.equal(stepTone(t.stage, t.stage.scene[0]!, 1), false);
    assert.equal(t.store.scenes.length, writes);
  });

  test('S and Shift+S step the subdivision round 1..8 as choosing it in the Subdivision field does', () => {
    const { key, hand } = twins();
    const ball = key.stage.scene[0]!;
    stepSubdivision(key.stage, ball, 1);
    editBall(hand.stage, 0, { subdivision: 2 });
    assert.deepEqual(key.store.scenes.at(-1), hand.store.scenes.at(-1));
    stepSubdivision(key.stage, ball, -1);
    stepSubdivision(key.stage, ball, -1);
    editBall(hand.stage, 0, { subdivision: 8 });
    assert.deepEqual(key.store.scenes.at(-1), hand.store.scenes.at(-1));
    stepSubdivision(key.stage, ball, 1);
    assert.equal(ball.subdivision, 1);
  });

  test('A gives the beat just played its next level, as a click on its dot does', () => {
    const { key, hand } = twins({ musical: true, measure: 3 });
    const ball = key.stage.scene[0]!;
    // The swinging ball last played beat 4 of its swing: the second of its bar of 3.
    ball.lastBeatIndex = 4;
    assert.equal(cycleAccent(key.stage, ball), 1);
    editBall(hand.stage, 0, { accents: [3, 2, 1] });
    assert.deepEqual(key.store.scenes.at(-1), hand.store.scenes.at(-1));
    // A resting ball is on the first beat of its own bar.
    assert.equal(cycleAccent(key.stage, key.stage.scene[1]!), 0);
    editBall(hand.stage, 1, { accents: [0, 1, 1] });
    assert.deepEqual(key.store.scenes.at(-1), hand.store.scenes.at(-1));
  });

  test('Delete removes the ball as a release in the delete zone does', () => {
    const { key, hand } = twins();
    deleteBall(key.stage, key.stage.scene[0]!);
    // The pointer: press the ball, drag it to the bottom, let go.
    const b = hand.stage.scene[0]!;
    const at = ballPositionAt(b, hand.engine.time);
    pointerDown(hand.stage, surface, 1, at);
    for (let y = at.y; y <= 790; y += 40) pointerMove(hand.stage, 1, { x: at.x, y });
    pointerMove(hand.stage, 1, { x: at.x, y: 795 });
    endDrag(hand.stage, surface, 1);
    assert.equal(hand.stage.scene.length, 1);
    assert.deepEqual(key.store.scenes.at(-1), hand.store.scenes.at(-1));
    assert.equal(key.engine.registry.size, 0);
  });
});

describe('Enter starts and stops', () => {
  test('a resting ball starts at its tempo and is stored playing; musical mode snaps it as a release does', () => {
    for (const [musical, bpm] of [
      [false, 121],
      [true, 120],
    ] as const) {
      const t = makeStage({ settings: { musical } });
      loadScene(t.stage, twoBalls, false);
      t.engine.time = 40;
      const ball = t.stage.scene[1]!;
      toggleSwing(t.stage, ball);
      assert.deepEqual([ball.sounding, ball.bpm, ball.start], [true, bpm, 40.06]);
      assert.deepEqual(t.store.scenes.at(-1)![1], {
        ...twoBalls[1],
        bpm,
        angle: ball.homeAngle,
        playing: true,
      });
    }
  });

  test('a swinging ball stops where it is, glides home and rests for the next press', () => {
    const t = makeStage();
    loadScene(t.stage, twoBalls, false);
    const ball = t.stage.scene[0]!;
    const before = { ...t.store.scenes.at(-1)![0] };
    t.engine.time = 10.3;
    const drawn = ballPositionAt(ball, 10.3);
    toggleSwing(t.stage, ball);
    assert.equal(ball.sounding, false);
    assert.equal(t.engine.registry.size, 0);
    const { playing, ...rest } = before;
    assert.equal(playing, true);
    assert.deepEqual(t.store.scenes.at(-1)![0], rest);
    assert.deepEqual(ballPositionAt(ball, 10.3), drawn);
    assert.deepEqual([ball.returning, ball.gesture.sounding], [true, false]);
    // A press now takes hold of a resting ball, not of one still swinging in the core.
    t.engine.time = 11;
    pointerDown(t.stage, surface, 3, ball.anchor);
    assert.equal(ball.gesture.phase, GesturePhase.Pressed);
  });
});

describe('N adds a resting ball where a press would make one', () => {
  test('an empty stage gets the fresh ball: centred, with the first thread', () => {
    const t = makeStage();
    const ball = addRestingBall(t.stage)!;
    assert.deepEqual([ball.pivot.x, ball.thread, ball.bpm, ball.sounding], [640, 176, 1, false]);
    assert.deepEqual(t.store.scenes.at(-1), [
      { x: 0.5, length: 0.22, material: 1, bpm: 1, seq: 1, tone: 24 },
    ]);
  });

  test('the widest stretch between pivots, clear of every ball; none at 12', () => {
    const t = makeStage();
    loadScene(t.stage, twoBalls, false);
    const ball = addRestingBall(t.stage)!;
    assert.equal(ball.pivot.x, 640);
    assert.equal(t.stage.scene.length, 3);
    for (let i = 3; i < 12; i++) {
      const added = addRestingBall(t.stage)!;
      t.stage.scene.pop();
      assert.equal(hitTestBall(t.stage, added.anchor), null, `ball ${i + 1}`);
      t.stage.scene.push(added);
    }
    const writes = t.store.scenes.length;
    assert.equal(addRestingBall(t.stage), null);
    assert.deepEqual([t.stage.scene.length, t.store.scenes.length], [12, writes]);
  });

  test('stretches are ordered widest first, the leftmost of equals first', () => {
    const layout = makeStage().stage.layout;
    assert.deepEqual(gapCentres([], layout), [640]);
    assert.deepEqual(gapCentres([640], layout), [340, 940]);
    assert.deepEqual(gapCentres([384, 1000], layout), [692, 212, 1120]);
    assert.deepEqual(gapCentres([-50], layout), [640, 40]);
  });
});
