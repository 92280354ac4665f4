import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import type { BallView } from '../../../src/stage/draw/ball_view.ts';
import { glintKey, glintTarget, type GlintLevels } from '../../../src/stage/draw/draw_reflections.ts';
import { makeLayout } from '../../../src/stage/scene/layout.ts';
import { ballView } from '../ball_view_fixture.ts';
import {
  ballBox,
  emptyMemory,
  redrawRegion,
  type Box,
  type StageFacts,
} from '../../../src/stage/draw/redraw_region.ts';

const layout = makeLayout(1280, 800, 28);

function ball(seq: number, over: Partial<BallView> = {}): BallView {
  const pivotX = 100 + 100 * seq;
  return ballView({
    x: pivotX,
    y: 200,
    radius: 28,
    pivotX,
    pivotY: layout.pivotY,
    thread: 224,
    seq,
    ...over,
  });
}

const facts: StageFacts = {
  layout,
  someDragged: false,
  someArmed: false,
  trashLabel: 'Delete',
  focusedSeq: null,
  canvasWidth: 1280,
  canvasHeight: 800,
  scale: 1,
};

/** Whether the part of `inner` on the stage lies in `outer`. */
const inside = (inner: Box, outer: Box) =>
  Math.max(0, inner.left) >= outer.left &&
  Math.max(0, inner.top) >= outer.top &&
  Math.min(1280, inner.right) <= outer.right &&
  Math.min(800, inner.bottom) <= outer.bottom;

/** The region of a second frame after a first one of `before`. */
function second(
  before: BallView[],
  after: BallView[],
  change: Partial<StageFacts> = {},
  levels: GlintLevels = new Map(),
) {
  const memory = emptyMemory();
  assert.equal(redrawRegion(memory, facts, before, levels), null, 'the first frame repaints everything');
  return redrawRegion(memory, { ...facts, ...change }, after, levels);
}

describe('the region a frame repaints', () => {
  const three = [ball(1), ball(5), ball(9)];

  test('the same views again repaint nothing', () => {
    assert.equal(
      second(
        three,
        three.map((v) => ({ ...v })),
      ),
      'empty',
    );
  });

  test('a swinging ball repaints a box holding its old and new picture, and nothing of the far balls', () => {
    const moved = [ball(1), ball(5, { x: 560, y: 196, pulse: 0.4 }), ball(9)];
    const region = second(three, moved);
    assert.ok(region && region !== 'empty');
    assert.ok(inside(ballBox(layout, three[1]!), region) && inside(ballBox(layout, moved[1]!), region));
    assert.ok(
      region.right < ballBox(layout, three[2]!).left && region.left > ballBox(layout, three[0]!).right,
    );
  });

  // Changes that repaint a ball's box (a box), or the whole stage (null).
  const cases: [string, BallView[], Partial<StageFacts>, 'box' | null][] = [
    ['a pulse', [ball(1), ball(5, { pulse: 0.5 }), ball(9)], {}, 'box'],
    ['a card shown', [ball(1), ball(5, { notation: true }), ball(9)], {}, 'box'],
    ['the focus', three, { focusedSeq: 5 }, 'box'],
    ['a new material', [ball(1), ball(5, { material: 3 }), ball(9)], {}, 'box'],
    ['a torn thread', [ball(1), ball(5, { tear: 0.5 }), ball(9)], {}, null],
    ['a ball added', [...three, ball(11)], {}, null],
    ['a ball removed', three.slice(0, 2), {}, null],
    ['its tones shown', [ball(1), ball(5, { showTones: true }), ball(9)], {}, null],
    ['another tone', [ball(1), ball(5, { toneIndex: 11 }), ball(9)], {}, null],
    ['a resized canvas', three, { canvasWidth: 1000 }, null],
    ['another device scale', three, { scale: 2 }, null],
    ['a drag begun', three, { someDragged: true }, null],
    ['the language', three, { trashLabel: 'Borrar' }, null],
  ];
  for (const [what, after, change, expected] of cases) {
    test(`${what}: ${expected ?? 'the whole stage'}`, () => {
      const region = second(three, after, change);
      if (expected === null) assert.equal(region, null);
      else assert.ok(region && region !== 'empty', `got ${JSON.stringify(region)}`);
    });
  }

  test('a still ball whose reflection of a neighbour still fades is repainted', () => {
    const pair = [ball(1), ball(2, { x: 180, y: 190 })];
    const levels: GlintLevels = new Map([[glintKey(1, 2), 0.3]]);
    const region = second(pair, pair, {}, levels);
    assert.ok(region && region !== 'empty' && inside(ballBox(layout, pair[0]!), region));
  });

  test('a still ball beside a moving one is repainted with it; one out of reach is not', () => {
    // The reflections already stand at their new strength: only the neighbour's move tells.
    const pair = [ball(0), ball(2, { x: 160, y: 200 })];
    const moved = [ball(0), ball(2, { x: 150, y: 200 })];
    const levels: GlintLevels = new Map([
      [glintKey(0, 2), glintTarget(moved[0]!, moved[1]!)],
      [glintKey(2, 0), glintTarget(moved[1]!, moved[0]!)],
    ]);
    const region = second(pair, moved, {}, levels);
    assert.ok(region && region !== 'empty' && inside(ballBox(layout, pair[0]!), region));
    const far = [ball(1), ball(5)];
    const farRegion = second(far, [ball(1), ball(5, { x: 505 })]);
    assert.ok(farRegion && farRegion !== 'empty' && farRegion.left > ballBox(layout, far[0]!).right);
  });

  test('the box lies on whole device pixels and inside the stage', () => {
    const memory = emptyMemory();
    const f = { ...facts, scale: 1.5, canvasWidth: 1920, canvasHeight: 1200 };
    redrawRegion(memory, f, [ball(0, { x: 20.3 })], new Map());
    const region = redrawRegion(memory, f, [ball(0, { x: 21.7 })], new Map());
    assert.ok(region && region !== 'empty');
    for (const edge of [region.left, region.top, region.right, region.bottom]) {
      assert.ok(Math.abs(edge * 1.5 - Math.round(edge * 1.5)) < 1e-9, `${edge} is not on a device pixel`);
    }
    assert.equal(region.left, 0);
    assert.equal(region.top, 0);
  });

  test('a change that covers most of the stage repaints the whole stage', () => {
    const many = Array.from({ length: 12 }, (_, i) => ball(i, { thread: 700, y: 676 }));
    const moved = many.map((v) => ({ ...v, x: v.x + 3 }));
    assert.equal(second(many, moved), null);
  });
});
