import { before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { ballPositionAt } from '../../../src/stage/scene/ball.ts';
import { endReturns } from '../../../src/stage/loop/frame_loop.ts';
import {
  endDrag,
  hitTestBall,
  pointerDown,
  pointerMove,
  type PointerSurface,
} from '../../../src/stage/input/pointer.ts';
import { createBall, loadFreshScene, loadScene } from '../../../src/stage/scene/scene.ts';
import { pauseScene, resumeScene } from '../../../src/stage/controls/pause.ts';
import { sceneClock } from '../../../src/stage/scene/stage_state.ts';
import { loadCore, makeStage } from '../fixtures.ts';

before(loadCore);

function surface(): PointerSurface & { dragging: boolean; captured: number[] } {
  const h = {
    dragging: false,
    captured: [] as number[],
    capture(id: number) {
      h.captured.push(id);
    },
    setDragging(flag: boolean) {
      h.dragging = flag;
    },
  };
  return h;
}

/** Press, move through the points, release; returns the held ball's identity at the press. */
function drag(
  t: ReturnType<typeof makeStage>,
  h: PointerSurface,
  id: number,
  points: [number, number][],
): void {
  const [first, ...rest] = points;
  pointerDown(t.stage, h, id, { x: first![0], y: first![1] });
  for (const [x, y] of rest) pointerMove(t.stage, id, { x, y });
  endDrag(t.stage, h, id);
}

describe('pressing the stage', () => {
  test('empty space in the upper 55 % creates a ball hanging under the press and holds it', () => {
    const t = makeStage();
    const h = surface();
    pointerDown(t.stage, h, 7, { x: 5, y: 300 });
    const b = t.stage.scene[0]!;
    assert.deepEqual(
      [b.pivot.x, b.thread, b.dragging, b.pointerId, b.notation, b.material],
      [5, 324, true, 7, true, 1],
    );
    assert.deepEqual([h.dragging, h.captured], [true, [7]]);
    assert.equal(t.store.scenes.length, 1);
    assert.equal(t.engine.resumes, 1);
  });

  const ignored: [string, (s: ReturnType<typeof makeStage>) => void, number][] = [
    ['below 55 % of the height', () => {}, 0.56 * 800],
    [
      'before boot',
      (s) => {
        s.stage.booted = false;
      },
      200,
    ],
    [
      'while locked',
      (s) => {
        s.stage.locked = true;
      },
      200,
    ],
  ];
  for (const [name, setup, y] of ignored) {
    test(`a press ${name} does nothing`, () => {
      const t = makeStage();
      setup(t);
      pointerDown(t.stage, surface(), 1, { x: 300, y });
      assert.equal(t.stage.scene.length, 0);
    });
  }

  test('with 12 balls empty space does nothing but a ball is still grabbed', () => {
    const t = makeStage();
    loadScene(
      t.stage,
      Array.from({ length: 12 }, (_, i) => ({ x: (i + 0.5) / 12, length: 0.3, material: 0 })),
      false,
    );
    const h = surface();
    pointerDown(t.stage, h, 1, { x: 640, y: 500 });
    assert.equal(t.stage.scene.length, 12);
    const target = t.stage.scene[3]!;
    pointerDown(t.stage, h, 2, { x: target.anchor.x + 20, y: target.anchor.y });
    assert.equal(target.pointerId, 2);
  });

  test('a press within 48 px of a drawn ball grabs it rather than creating one; farther creates', () => {
    const t = makeStage();
    loadFreshScene(t.stage);
    const b = t.stage.scene[0]!;
    assert.equal(hitTestBall(t.stage, { x: 640 + 72, y: 152 }), b);
    assert.equal(hitTestBall(t.stage, { x: 640 + 73, y: 152 }), null);
  });
});

describe('which ball a press takes', () => {
  // Two balls 45 px apart: each lies within the other's reach (72 px at radius 40).
  // [x, seq] of each ball in list order; the expected ball by list index.
  const cases: [string, [number, number][], number, number | null][] = [
    [
      "at the later ball's centre takes the later ball",
      [
        [600, 1],
        [645, 2],
      ],
      645,
      1,
    ],
    [
      "at the earlier ball's centre takes the earlier ball",
      [
        [600, 1],
        [645, 2],
      ],
      600,
      0,
    ],
    [
      'nearer the later ball takes it',
      [
        [600, 1],
        [645, 2],
      ],
      630,
      1,
    ],
    [
      'half-way takes the one drawn on top (higher seq)',
      [
        [600, 1],
        [645, 2],
      ],
      622.5,
      1,
    ],
    [
      'half-way takes the one drawn on top even when it comes first in the list',
      [
        [600, 7],
        [645, 2],
      ],
      622.5,
      0,
    ],
    [
      'beyond both reaches takes none',
      [
        [600, 1],
        [645, 2],
      ],
      645 + 73,
      null,
    ],
  ];
  for (const [name, balls, pressX, expected] of cases) {
    test(`a press ${name}`, () => {
      const t = makeStage();
      for (const [x, seq] of balls) {
        const ball = createBall(t.stage, x, 300);
        ball.seq = seq;
        t.stage.scene.push(ball);
      }
      const y = t.stage.scene[0]!.anchor.y;
      const hit = hitTestBall(t.stage, { x: pressX, y });
      assert.equal(hit, expected === null ? null : t.stage.scene[expected]);
    });
  }

  test('a held ball is skipped: the press takes the free one behind it', () => {
    const t = makeStage();
    for (const x of [600, 645]) t.stage.scene.push(createBall(t.stage, x, 300));
    t.stage.scene[1]!.dragging = true;
    assert.equal(hitTestBall(t.stage, { x: 645, y: t.stage.scene[0]!.anchor.y }), t.stage.scene[0]);
  });
});

describe('releasing', () => {
  test('a pull starts the ball at the angle of the release, faster the wider the angle, and saves it playing', () => {
    const t = makeStage();
    const h = surface();
    drag(t, h, 1, [
      [640, 200],
      [760, 300],
      [840, 350],
    ]);
    drag(t, h, 2, [
      [200, 200],
      [150, 330],
    ]);
    const [b, narrow] = t.stage.scene;
    assert.equal(b!.sounding, true);
    assert.ok(Math.abs(b!.homeAngle - Math.atan2(200, 374)) < 1e-9);
    assert.ok(narrow!.homeAngle < 0 && Math.abs(narrow!.homeAngle) < b!.homeAngle);
    assert.ok(b!.bpm > narrow!.bpm && narrow!.bpm > 1, `${b!.bpm} ${narrow!.bpm}`);
    assert.equal(t.engine.registry.size, 2);
    assert.equal(t.store.scenes.at(-1)![0]!.playing, true);
    assert.equal(h.dragging, false);
    assert.equal(b!.notation, false);
  });

  test('in musical mode a pulled tempo of 101 starts at 100', () => {
    const t = makeStage({ settings: { musical: true } });
    loadFreshScene(t.stage);
    const b = t.stage.scene[0]!;
    const h = surface();
    pointerDown(t.stage, h, 1, { x: 640, y: 152 });
    // Find the pull angle for 101 bpm by asking the gesture through moves.
    let lo = 0;
    let hi = 1.0;
    for (let i = 0; i < 60; i++) {
      const a = (lo + hi) / 2;
      pointerMove(t.stage, 1, { x: 640 + 300 * Math.sin(a), y: -24 + 300 * Math.cos(a) });
      if (b.gesture.bpm < 101) lo = a;
      else hi = a;
    }
    assert.ok(Math.abs(b.gesture.bpm - 101) < 0.01);
    endDrag(t.stage, h, 1);
    assert.equal(b.bpm, 100);
    assert.deepEqual(
      [...t.engine.registry.keys()].map((s) => s.beat_duration),
      [0.6],
    );
  });

  test('a tap shows the card while pressed and glides home from the release point in 0.28 s', () => {
    const t = makeStage();
    loadFreshScene(t.stage);
    const b = t.stage.scene[0]!;
    const h = surface();
    pointerDown(t.stage, h, 1, { x: 660, y: 170 });
    assert.equal(b.notation, true);
    const writes = t.store.scenes.length;
    endDrag(t.stage, h, 1);
    assert.equal(t.store.scenes.length, writes + 1);
    assert.deepEqual([b.returning, b.retFrom, b.retStart], [true, { x: 660, y: 170 }, 10]);
    const mid = ballPositionAt(b, 10.14);
    assert.ok(mid.x > 640 && mid.x < 660);
    endReturns(t.stage, 10.279);
    assert.equal(b.returning, true);
    endReturns(t.stage, 10.2801);
    assert.equal(b.returning, false);
    assert.deepEqual(ballPositionAt(b, 10.2801), { x: 640, y: 152 });
  });

  test('while paused a tapped ball stays where it was released until the scene resumes', () => {
    const t = makeStage();
    loadFreshScene(t.stage);
    const b = t.stage.scene[0]!;
    pauseScene(t.stage);
    const h = surface();
    pointerDown(t.stage, h, 1, { x: 660, y: 170 });
    endDrag(t.stage, h, 1);
    t.engine.time = 50;
    endReturns(t.stage, sceneClock(t.stage));
    assert.deepEqual(ballPositionAt(b, sceneClock(t.stage)), { x: 660, y: 170 });
    resumeScene(t.stage);
    assert.equal(b.retStart, 50);
  });

  test('pulling a swinging ball far enough down catches it; released, it glides home', () => {
    const t = makeStage();
    loadScene(t.stage, [{ x: 0.5, length: 0.3, material: 0, bpm: 60, playing: true }], false);
    const b = t.stage.scene[0]!;
    const h = surface();
    pointerDown(t.stage, h, 1, { x: b.anchor.x, y: b.anchor.y });
    pointerMove(t.stage, 1, { x: b.anchor.x, y: b.anchor.y + 140 });
    assert.equal(b.sounding, false);
    assert.equal(t.engine.registry.size, 0);
    endDrag(t.stage, h, 1);
    assert.deepEqual([b.sounding, b.returning], [false, true]);
  });

  test('released in the delete zone the ball is removed and the saved scene no longer holds it', () => {
    const t = makeStage();
    loadScene(
      t.stage,
      [
        { x: 0.3, length: 0.3, material: 0, bpm: 60, playing: true },
        { x: 0.7, length: 0.3, material: 2 },
      ],
      false,
    );
    const b = t.stage.scene[0]!;
    const h = surface();
    pointerDown(t.stage, h, 1, { x: b.anchor.x, y: b.anchor.y });
    pointerMove(t.stage, 1, { x: 640, y: 700 });
    assert.equal(b.deleting, true);
    assert.ok(b.tear > 0.5);
    endDrag(t.stage, h, 1);
    assert.equal(t.stage.scene.length, 1);
    assert.equal(t.engine.registry.size, 0);
    assert.deepEqual(
      t.store.scenes.at(-1)!.map((e) => e.material),
      [2],
    );
  });

  test('moving out of the zone disarms; events for pointers that hold nothing are ignored', () => {
    const t = makeStage();
    loadFreshScene(t.stage);
    const b = t.stage.scene[0]!;
    const h = surface();
    pointerDown(t.stage, h, 1, { x: 640, y: 152 });
    pointerMove(t.stage, 1, { x: 640, y: 700 });
    pointerMove(t.stage, 1, { x: 640, y: 300 });
    assert.equal(b.deleting, false);
    pointerMove(t.stage, 9, { x: 0, y: 0 });
    endDrag(t.stage, h, 9);
    assert.equal(b.dragging, true);
  });
});

describe('several pointers', () => {
  test('two pointers pull two balls at once; lifting one clears the dragging class', () => {
    const t = makeStage();
    loadScene(
      t.stage,
      [
        { x: 0.25, length: 0.3, material: 0 },
        { x: 0.75, length: 0.3, material: 0 },
      ],
      false,
    );
    const [a, b] = t.stage.scene;
    const h = surface();
    pointerDown(t.stage, h, 1, { x: a!.anchor.x, y: a!.anchor.y });
    pointerDown(t.stage, h, 2, { x: b!.anchor.x, y: b!.anchor.y });
    pointerMove(t.stage, 1, { x: a!.pivot.x - 150, y: 250 });
    pointerMove(t.stage, 2, { x: b!.pivot.x + 100, y: 300 });
    endDrag(t.stage, h, 1);
    assert.equal(h.dragging, false);
    assert.equal(b!.dragging, true);
    endDrag(t.stage, h, 2);
    assert.ok(a!.sounding && b!.sounding);
    assert.ok(a!.homeAngle < 0 && b!.homeAngle > 0);
  });
});
