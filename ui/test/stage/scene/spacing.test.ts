import { before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { lengthToTone } from '../../../src/sound/pitch_grid.ts';
import { devicePixelScale } from '../../../src/stage/draw/canvas.ts';
import { computeBallRadius, makeLayout } from '../../../src/stage/scene/layout.ts';
import { loadScene } from '../../../src/stage/scene/scene.ts';
import { reflowOnResize, spreadPivots, spreadPositions } from '../../../src/stage/scene/spacing.ts';
import { loadCore, makeStage } from '../fixtures.ts';

before(loadCore);

describe('layout', () => {
  test('a 1280 × 800 window gives the documented geometry', () => {
    const r = computeBallRadius(1280, 800);
    assert.equal(r, 40);
    const layout = makeLayout(1280, 800, r);
    const expected = {
      width: 1280,
      height: 800,
      pivotY: -24,
      initialLength: 176,
      minLength: 160,
      maxLength: 600,
      deleteMargin: 112,
      ballRadius: 40,
      stopDistance: 128,
    };
    for (const [key, value] of Object.entries(expected)) {
      assert.ok(Math.abs(layout[key as keyof typeof layout] - value) < 1e-9, key);
    }
    assert.equal(computeBallRadius(360, 300), 20);
  });
});

describe('the canvas backing store', () => {
  const cases: [number | undefined, number][] = [
    [undefined, 1],
    [Number.NaN, 1],
    [0, 1],
    [1.5, 1.5],
    [2, 2],
    [3, 2],
  ];
  for (const [ratio, scale] of cases) {
    test(`a device pixel ratio of ${ratio} draws at ${scale} device pixels per layout pixel`, () => {
      assert.equal(devicePixelScale(ratio), scale);
    });
  }
});

describe('spreadPositions', () => {
  const cases: [string, number[], number, number, number, number[]][] = [
    ['pushes a close pair apart about its middle', [100, 110], 0, 1000, 80, [65, 145]],
    ['leaves spaced positions alone', [100, 300], 0, 1000, 80, [100, 300]],
    ['a border stops one and the other takes the whole gap', [10, 20], 40, 1000, 80, [40, 120]],
    ['the right border alike', [990, 995], 0, 960, 80, [880, 960]],
  ];
  for (const [name, input, lo, hi, gap, expected] of cases) {
    test(name, () => assert.deepEqual(spreadPositions(input, lo, hi, gap), expected));
  }
  test('a window too narrow for all ends within its borders, in order', () => {
    const p = spreadPositions([50, 50, 50, 50], 40, 160, 80);
    assert.ok(
      p.every((x, i) => x >= 40 && x <= 160 && (i === 0 || x >= p[i - 1]!)),
      String(p),
    );
  });
});

describe('spreadPivots', () => {
  test('rebuilds a moved ball keeping its tempo, start angle and sound, and leaves a held ball alone', () => {
    const { stage, store } = makeStage();
    loadScene(
      stage,
      [
        { x: 0.5, length: 0.3, material: 0, bpm: 90, angle: -0.4, playing: true },
        { x: 0.52, length: 0.3, material: 0, bpm: 60 },
      ],
      false,
    );
    const [a, b] = stage.scene;
    assert.ok(b!.pivot.x - a!.pivot.x >= 80 - 1e-9);
    assert.deepEqual([a!.bpm, a!.homeAngle, a!.sounding], [90, -0.4, true]);
    b!.dragging = true;
    const held = b!.pivot.x;
    const writes = store.scenes.length;
    a!.pivot.x = held;
    spreadPivots(stage);
    assert.equal(b!.pivot.x, held);
    assert.equal(store.scenes.length, writes);
  });
});

describe('reflowOnResize', () => {
  test('spaces balls evenly in their order, keeps tones, tempos and angles, keeps the sounding swinging, stores nothing', () => {
    const { stage, engine, store } = makeStage();
    loadScene(
      stage,
      [
        { x: 0.9, length: 0.5, material: 0, bpm: 120, angle: 0.3, playing: true },
        { x: 0.1, length: 0.3, material: 0, bpm: 60 },
        { x: 0.4, length: 0.2, material: 0, bpm: 30, note: 7 },
      ],
      false,
    );
    const before = stage.scene.map((b) => ({
      tone: b.note ?? lengthToTone(b.thread, stage.layout.minLength, stage.layout.maxLength),
      bpm: b.bpm,
      angle: b.homeAngle,
    }));
    const writes = store.scenes.length;
    const swinging = stage.scene[0]!;
    const { schedule, motion } = swinging;
    const tone = engine.registry.get(schedule!);
    engine.time = 30;
    reflowOnResize(stage, 800, 600);
    const { minLength, maxLength } = stage.layout;
    assert.deepEqual(
      stage.scene.map((b) => b.pivot.x),
      [600, 200, 400],
    );
    assert.deepEqual(
      stage.scene.map((b) => ({
        tone: b.note ?? lengthToTone(b.thread, minLength, maxLength),
        bpm: b.bpm,
        angle: b.homeAngle,
      })),
      before,
    );
    // Neither a new start nor a new schedule: the beat grid goes on.
    assert.equal(swinging.start, 10.06);
    assert.equal(swinging.schedule, schedule);
    assert.equal(swinging.motion, motion);
    assert.deepEqual([swinging.sounding, swinging.gesture.sounding], [true, true]);
    assert.deepEqual(engine.log, ['register', 'register']);
    assert.deepEqual(engine.registry.get(schedule!), tone);
    assert.equal(stage.layout.ballRadius, 40);
    assert.equal(store.scenes.length, writes);
  });

  test('a ball held during a resize keeps its pivot and its gesture', () => {
    const { stage } = makeStage();
    loadScene(
      stage,
      [
        { x: 0.2, length: 0.3, material: 0 },
        { x: 0.8, length: 0.3, material: 0 },
      ],
      false,
    );
    const held = stage.scene[1]!;
    held.dragging = true;
    const gesture = held.gesture;
    reflowOnResize(stage, 640, 800);
    assert.equal(held.pivot.x, 1024);
    assert.equal(held.gesture, gesture);
    assert.equal(stage.scene[0]!.pivot.x, 320);
  });
});
