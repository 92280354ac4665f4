import { before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { ballPositionAt } from '../../../src/stage/scene/ball.ts';
import { computeBallRadius } from '../../../src/stage/scene/layout.ts';
import { endDrag, pointerDown, pointerMove, type PointerSurface } from '../../../src/stage/input/pointer.ts';
import { loadScene } from '../../../src/stage/scene/scene.ts';
import { sceneClock } from '../../../src/stage/scene/stage_state.ts';
import { toneToLength } from '../../../src/sound/pitch_grid.ts';
import { loadCore, makeStage } from '../fixtures.ts';

before(loadCore);

const surface: PointerSurface = { capture() {}, setDragging() {} };

function stageAt(width: number, height: number) {
  return makeStage({ width, height, radius: computeBallRadius(width, height) });
}

/**
 * Presses the ball where it is drawn and pulls straight down in 2 px steps until the stage
 * stops it or arms its deletion; returns which came first and how deep below its rest position.
 */
function pullDown(t: ReturnType<typeof makeStage>, pointerId: number): { outcome: string; depth: number } {
  const ball = t.stage.scene[0]!;
  const p = ballPositionAt(ball, sceneClock(t.stage));
  pointerDown(t.stage, surface, pointerId, p);
  for (let y = p.y + 2; y < t.stage.layout.height; y += 2) {
    pointerMove(t.stage, pointerId, { x: p.x, y });
    if (ball.deleting) return { outcome: 'armed', depth: y - ball.anchor.y };
    if (!ball.sounding) return { outcome: 'stopped', depth: y - ball.anchor.y };
  }
  return { outcome: 'nothing', depth: Infinity };
}

describe('stopping a swinging ball by pulling it down', () => {
  const sizes: [number, number][] = [
    [1280, 800],
    [360, 640],
  ];
  for (const [width, height] of sizes) {
    for (const tone of [0, 4, 8, 14, 20]) {
      test(`tone ${tone} at ${width}×${height} stops before the delete zone arms`, () => {
        const t = stageAt(width, height);
        const { minLength, maxLength } = t.stage.layout;
        const length = toneToLength(tone, minLength, maxLength) / height;
        // Tempo 1 hangs straight down: the lowest rest position the thread allows.
        loadScene(t.stage, [{ x: 0.5, length, material: 0, bpm: 1, playing: true }], false);
        assert.equal(pullDown(t, 1).outcome, 'stopped');
      });
    }
  }

  test('a high ball keeps the full stop distance of the layout', () => {
    const t = stageAt(1280, 800);
    const length = toneToLength(25, t.stage.layout.minLength, t.stage.layout.maxLength) / 800;
    loadScene(t.stage, [{ x: 0.5, length, material: 0, bpm: 60, playing: true }], false);
    const { outcome, depth } = pullDown(t, 1);
    assert.equal(outcome, 'stopped');
    assert.ok(depth > 128 && depth <= 130, `depth ${depth}`);
  });

  test('a ball made high and pulled low before its release still stops before the zone', () => {
    const t = stageAt(360, 640);
    pointerDown(t.stage, surface, 1, { x: 180, y: 60 });
    pointerMove(t.stage, 1, { x: 200, y: 300 });
    pointerMove(t.stage, 1, { x: 200, y: 440 });
    endDrag(t.stage, surface, 1);
    assert.equal(t.stage.scene[0]!.sounding, true);
    assert.equal(pullDown(t, 2).outcome, 'stopped');
  });

  test('a low ball can still be deleted: on down into the zone and released there', () => {
    const t = stageAt(360, 640);
    const length = toneToLength(0, t.stage.layout.minLength, t.stage.layout.maxLength) / 640;
    loadScene(t.stage, [{ x: 0.5, length, material: 0, bpm: 60, playing: true }], false);
    const ball = t.stage.scene[0]!;
    const p = ballPositionAt(ball, sceneClock(t.stage));
    pointerDown(t.stage, surface, 1, p);
    for (let y = p.y + 2; y < 640 && !ball.deleting; y += 2) pointerMove(t.stage, 1, { x: p.x, y });
    assert.equal(ball.deleting, true);
    endDrag(t.stage, surface, 1);
    assert.equal(t.stage.scene.length, 0);
  });
});
