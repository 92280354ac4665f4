import { before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { pivotKeepingInside } from '../../../src/stage/scene/keep_inside.ts';
import { computeBallRadius } from '../../../src/stage/scene/layout.ts';
import { applyTempoToAll, editBall, loadScene } from '../../../src/stage/scene/scene.ts';
import { reflowOnResize } from '../../../src/stage/scene/spacing.ts';
import type { Stage } from '../../../src/stage/scene/stage_state.ts';
import type { SceneEntry } from '../../../src/stage/scene/services.ts';
import { loadCore, makeStage } from '../fixtures.ts';

before(loadCore);

function stageAt(width: number, height: number) {
  return makeStage({ width, height, radius: computeBallRadius(width, height) });
}

/** Balls whose whole body at rest lies past a side edge, with where it lies. */
function outside(stage: Stage): string[] {
  const { width, ballRadius: r } = stage.layout;
  return stage.scene
    .filter((b) => b.anchor.x < r - 1e-6 || b.anchor.x > width - r + 1e-6)
    .map((b) => `seq ${b.seq} at x ${b.anchor.x.toFixed(1)} of ${width}`);
}

// Right-hand balls with the angle on the outer side: a faster tempo or a longer thread swings
// their rest position further out.
const rightEdge: SceneEntry[] = [
  { x: 0.93, length: 0.75, material: 0, bpm: 20, seq: 1 },
  { x: 0.97, length: 0.3, material: 1, bpm: 60, angle: 0.4, seq: 2, playing: true },
];

describe('every resting ball stays on the stage', () => {
  const paths: [string, () => Stage][] = [
    [
      'tap tempo 200',
      () => {
        const t = stageAt(1280, 800);
        loadScene(t.stage, rightEdge, false);
        applyTempoToAll(t.stage, 200);
        return t.stage;
      },
    ],
    [
      'a tempo edit to 280',
      () => {
        const t = stageAt(1280, 800);
        loadScene(t.stage, rightEdge, false);
        editBall(t.stage, 0, { bpm: 280 });
        editBall(t.stage, 1, { bpm: 280 });
        return t.stage;
      },
    ],
    [
      'a tone edit to the lowest tone',
      () => {
        const t = stageAt(1280, 800);
        loadScene(t.stage, [{ x: 0.97, length: 0.2, material: 0, bpm: 200, angle: 0.9, seq: 1 }], false);
        editBall(t.stage, 0, { note: 0 });
        return t.stage;
      },
    ],
    [
      'a resize from 1280×800 to 360×640',
      () => {
        const t = stageAt(1280, 800);
        loadScene(
          t.stage,
          [0.2, 0.5, 0.8].map((x, i) => ({ x, length: 0.6, material: 0, bpm: 150, angle: 0.8, seq: i + 1 })),
          false,
        );
        reflowOnResize(t.stage, 360, 640);
        return t.stage;
      },
    ],
    [
      'spreading a 12-ball scene at 360×640',
      () => {
        const t = stageAt(360, 640);
        const entries = Array.from({ length: 12 }, (_, i) => ({
          x: (i + 1) / 13,
          length: 0.3 + 0.03 * i,
          material: 0,
          bpm: 150,
          angle: i % 2 ? 0.7 : -0.7,
          seq: i + 1,
          playing: i % 3 === 0 ? (true as const) : undefined,
        }));
        loadScene(t.stage, entries, false);
        return t.stage;
      },
    ],
  ];
  for (const [name, run] of paths) {
    test(`after ${name}`, () => {
      const stage = run();
      assert.deepEqual(outside(stage), []);
    });
  }

  test('moving a pivot keeps thread, tempo and angle, and a swing goes on without a restart', () => {
    const t = stageAt(360, 640);
    loadScene(
      t.stage,
      [{ x: 0.9, length: 0.6, material: 0, bpm: 150, angle: 0.8, seq: 1, playing: true }],
      false,
    );
    const b = t.stage.scene[0]!;
    assert.deepEqual(outside(t.stage), []);
    assert.ok(b.pivot.x < 0.9 * 360 - 100, `pivot ${b.pivot.x}`);
    assert.ok(Math.abs(b.thread - 0.6 * 640) < 1e-9 && Math.abs(b.homeAngle - 0.8) < 1e-9 && b.bpm === 150);
    assert.deepEqual([b.sounding, b.gesture.sounding, t.engine.log], [true, true, ['register']]);
  });
});

describe('pivotKeepingInside', () => {
  const cases: [string, [number, number, number, number], number][] = [
    ['a rest position inside leaves the pivot', [600, 100, 1280, 40], 600],
    ['past the right edge moves it just enough', [1200, 100, 1280, 40], 1140],
    ['past the left edge moves it just enough', [30, -50, 1280, 40], 90],
    [
      'a swing wider than the stage puts the rest position at the edge, pivot outside',
      [300, 400, 360, 20],
      -60,
    ],
    ['a stage narrower than a ball centres it', [10, 0, 30, 20], 15],
  ];
  for (const [name, [pivot, offset, width, radius], expected] of cases) {
    test(name, () => assert.equal(pivotKeepingInside(pivot, offset, width, radius), expected));
  }
});
