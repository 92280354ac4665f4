import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import type { BallView } from '../../../src/stage/draw/ball_view.ts';
import { cardPosition } from '../../../src/stage/draw/draw_card.ts';
import { glintTarget, stepGlint } from '../../../src/stage/draw/draw_reflections.ts';
import { createRenderer, drawStage } from '../../../src/stage/draw/draw_stage.ts';
import { makeLayout } from '../../../src/stage/scene/layout.ts';
import { ballView } from '../ball_view_fixture.ts';
import { fakeContext, type Call } from '../fake_canvas.ts';

const layout = makeLayout(1280, 800, 40);

const view = ballView;

function frame(views: BallView[], flags: { someDragged?: boolean; someArmed?: boolean } = {}): Call[] {
  const { ctx, calls } = fakeContext();
  drawStage(ctx, createRenderer(), {
    layout,
    views,
    someDragged: flags.someDragged ?? false,
    someArmed: flags.someArmed ?? false,
    dt: 1 / 60,
    trashLabel: 'Delete',
  });
  return calls;
}

const texts = (calls: Call[]) => calls.filter((c) => c.op === 'fillText').map((c) => c.args[0]);
const fills = (calls: Call[]) => calls.filter((c) => c.op === 'fill').map((c) => c.fillStyle);
const redFills = (calls: Call[]) =>
  fills(calls).filter((s) => typeof s === 'string' && s.startsWith('rgba(239, 91, 91'));

describe('the delete zone', () => {
  const cases: [string, boolean, boolean, string | null, number][] = [
    ['is not drawn while no ball is held', false, false, null, 0],
    ['is grey with a 1 px outline while a ball is held', true, false, 'rgba(120, 132, 156, 0.12)', 1],
    ['is red with a 2 px outline while the held ball is armed', true, true, 'rgba(239, 91, 91, 0.3)', 2],
  ];
  for (const [name, someDragged, someArmed, fill, width] of cases) {
    test(name, () => {
      const calls = frame([view()], { someDragged, someArmed });
      const box = calls.findIndex((c) => c.op === 'roundRect');
      if (fill === null) {
        assert.equal(box, -1);
        assert.ok(!texts(calls).includes('Delete'));
        return;
      }
      assert.deepEqual(
        (calls[box]!.args as number[]).map((v) => Math.round(v * 1e6) / 1e6),
        [520, 630, 240, 100, 16],
      );
      assert.equal(calls[box + 1]!.fillStyle, fill);
      assert.equal(calls[box + 2]!.lineWidth, width);
    });
  }
});

describe('deletion look', () => {
  test('a ball with no tear and not armed has no red at all', () => {
    assert.deepEqual(redFills(frame([view()])), []);
  });
  test('an armed ball glows and is tinted at strength 0.7 at least', () => {
    const reds = redFills(frame([view({ deleting: true, tear: 0.1 })]));
    const alphas = reds.map((s) => Number(/([\d.e-]+)\)$/.exec(String(s))![1]));
    assert.ok(
      alphas.some((a) => Math.abs(a - 0.49) < 1e-9),
      String(reds),
    );
  });
  test('a torn thread replaces the thread above a tear of 0.01', () => {
    const quad = (calls: Call[]) => calls.filter((c) => c.op === 'quadraticCurveTo').length;
    assert.equal(quad(frame([view({ tear: 0.01 })])), 1);
    assert.equal(quad(frame([view({ tear: 0.5 })])), 6);
  });
});

describe('tone arcs and labels', () => {
  test('every tone while the ball shows its tones, only its own otherwise', () => {
    const arcsUnderPivot = (calls: Call[]) =>
      calls.filter((c) => c.op === 'arc' && c.args[3] === 0 && c.args[4] === Math.PI).length;
    assert.equal(arcsUnderPivot(frame([view()])), 1);
    assert.equal(arcsUnderPivot(frame([view({ showTones: true })])), 26);
  });
  test('a label within 30 px of the right edge is not written', () => {
    assert.ok(texts(frame([view()])).includes('C4'));
    assert.ok(!texts(frame([view({ pivotX: 1270, x: 1270 })])).includes('C4'));
  });
});

describe('layers', () => {
  test('cards lie over every ball, balls over every thread, newer balls over older', () => {
    const calls = frame([
      view({ seq: 5, x: 900, pivotX: 900, notation: true, material: 0, materialName: 'Wood' }),
      view({ seq: 2, material: 2 }),
    ]);
    const bodies = calls.filter(
      (c) =>
        c.op === 'fill' &&
        typeof c.fillStyle === 'object' &&
        (c.fillStyle as { stops: [number, string][] }).stops[0]?.[1] === '#e2b070',
    );
    const glass = calls.findIndex(
      (c) =>
        c.op === 'fill' &&
        typeof c.fillStyle === 'object' &&
        (c.fillStyle as { stops: [number, string][] }).stops[0]?.[1] === '#eef8ff',
    );
    const wood = calls.indexOf(bodies[0]!);
    const lastThread = calls.map((c) => c.op).lastIndexOf('quadraticCurveTo');
    const card = calls.findIndex((c) => c.op === 'fillText' && c.args[0] === '\u2669');
    assert.ok(lastThread < glass && glass < wood && wood < card, `${lastThread} ${glass} ${wood} ${card}`);
    assert.deepEqual(texts(calls).slice(-3), ['\u2669', '60', 'Wood \u00b7 C4']);
  });

  test('a view with damaged numbers is skipped and the frame still completes', () => {
    const calls = frame([
      view({ x: Number.NaN }),
      view({ seq: 2, radius: Number.NaN }),
      view({
        seq: 3,
        vx: Number.NaN,
        vy: Number.POSITIVE_INFINITY,
        tear: Number.NaN,
        pulse: Number.NaN,
        bpm: Number.NaN,
        notation: true,
      }),
      view({ seq: 4, y: 320, x: 660 }),
    ]);
    assert.ok(calls.length > 0);
  });
});

describe('cards', () => {
  const cases: [string, Partial<BallView>, { left: number; top: number }][] = [
    ['sit right of the ball', { x: 400, y: 300 }, { left: 454, top: 264 }],
    ['flip left near the right edge', { x: 1150, y: 300 }, { left: 928, top: 264 }],
    ['are pushed down to 8 near the top', { x: 400, y: 20 }, { left: 454, top: 8 }],
    ['stay above the bottom', { x: 400, y: 790 }, { left: 454, top: 720 }],
  ];
  for (const [name, over, expected] of cases)
    test(name, () => assert.deepEqual(cardPosition(layout, view(over)), expected));
});

describe('reflections', () => {
  test('of two close balls the lower mirrors the upper and the upper nothing', () => {
    const upper = view({ seq: 1, x: 600, y: 300 });
    const lower = view({ seq: 2, x: 660, y: 320 });
    assert.ok(glintTarget(lower, upper) > 0);
    assert.equal(glintTarget(upper, lower), 0);
  });
  test('at equal heights each mirrors the other at 0.15 × (1 − s ÷ R)', () => {
    const a = view({ seq: 1, x: 600 });
    const b = view({ seq: 2, x: 680 });
    const expected = 0.15 * (1 - 80 / 104);
    assert.ok(Math.abs(glintTarget(a, b) - expected) < 1e-12);
    assert.ok(Math.abs(glintTarget(b, a) - expected) < 1e-12);
  });
  test('levels rise faster when balls approach than they fade when they part', () => {
    const levels = new Map<number, number>();
    const b = view({ seq: 1, x: 600, y: 320, vx: 300 });
    const n = view({ seq: 2, x: 660, y: 300 });
    const up = stepGlint(levels, b, n, 0.1);
    const target = glintTarget(b, n);
    assert.ok(
      Math.abs(up - target * (1 - Math.exp(-(3 + (300 * (60 / Math.hypot(60, 20))) / 140) * 0.1))) < 1e-12,
    );
    const far = view({ seq: 2, x: 1000, y: 300 });
    const down = stepGlint(levels, b, far, 0.1);
    assert.ok(Math.abs(down - up * Math.exp(-1.7 * 0.1)) < 1e-12);
    for (let i = 0; i < 60; i++) stepGlint(levels, b, far, 0.1);
    assert.equal(levels.size, 0);
  });
});
