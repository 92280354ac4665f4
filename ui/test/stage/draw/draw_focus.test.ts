import { test } from 'node:test';
import assert from 'node:assert/strict';
import type { BallView } from '../../../src/stage/draw/ball_view.ts';
import { FOCUS_RING_COLOUR, FOCUS_RING_GAP } from '../../../src/stage/draw/draw_focus.ts';
import { createRenderer, drawStage } from '../../../src/stage/draw/draw_stage.ts';
import { makeLayout } from '../../../src/stage/scene/layout.ts';
import { ballView } from '../ball_view_fixture.ts';
import { fakeContext } from '../fake_canvas.ts';

const layout = makeLayout(1280, 800, 40);

const view = (seq: number, x: number): BallView => ballView({ seq, x, pivotX: x });

function ringArcs(focusedSeq: number | null): unknown[][] {
  const { ctx, calls } = fakeContext();
  drawStage(ctx, createRenderer(), {
    layout,
    views: [view(1, 300), view(2, 900)],
    someDragged: false,
    someArmed: false,
    dt: 1 / 60,
    trashLabel: 'Delete',
    focusedSeq,
  });
  const strokes = calls.filter((c) => c.op === 'stroke' && c.strokeStyle === FOCUS_RING_COLOUR);
  assert.ok(strokes.length <= 1);
  if (strokes.length === 0) return [];
  const at = calls.indexOf(strokes[0]!);
  return calls
    .slice(0, at)
    .filter((c) => c.op === 'arc')
    .slice(-1)
    .map((c) => c.args);
}

test('the focused ball, and only it, gets a ring just outside its edge', () => {
  assert.deepEqual(ringArcs(2), [[900, 300, 40 + FOCUS_RING_GAP, 0, Math.PI * 2]]);
  assert.deepEqual(ringArcs(null), []);
  // A ball that went away leaves no ring behind.
  assert.deepEqual(ringArcs(7), []);
});
