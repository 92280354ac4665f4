// A frame that repaints only the box around what moved shows the same picture as a frame that
// repaints the whole stage: compared pixel for pixel in headless Chromium at several moments
// of a swinging scene, across cards, a moving focus ring and balls coming and going.
// The one allowance is antialiasing: where the box's clip cuts a long thin curve (a tone arc,
// a thread), the browser splits the curve at the cut and the pieces' edge pixels come out a few
// levels apart from the uncut curve's (up to 28 of 255 measured, where a shown ball's 26 faint
// arcs overlap). So every pixel off the arcs and threads must match exactly, and those on them
// within 32 levels; a stale or missing ball, ring, card or thread differs off them, by far more.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { fileURLToPath } from 'node:url';
import type { Page } from 'playwright-core';
import { openTestPage, type TestPage } from '../harness/index.ts';
import type { Comparison, SceneFrame } from './pages/redraw_page.ts';

/** Antialiasing of cut curves: at most this many levels apart. */
const EDGE_LEVELS = 32;

const ENTRY = fileURLToPath(new URL('./pages/redraw_page.ts', import.meta.url));

describe('partial redraws', () => {
  let opened: TestPage;
  let page: Page;
  const run = (frames: SceneFrame[], check: number[]): Promise<Comparison[]> =>
    page.evaluate(([f, c]) => (window as any).__redraw.run(f, c), [frames, check] as const);

  before(async () => {
    opened = await openTestPage('redraw', ENTRY, '__redraw');
    page = opened.page;
  });
  after(() => opened.close());

  // Each scene runs at 60 frames a second; every listed frame is compared in full.
  const scenes: { name: string; frames: (k: number) => SceneFrame; count: number; check: number[] }[] = [
    {
      name: 'three balls swinging',
      frames: (k) => ({ t: k / 60, balls: 3 }),
      count: 90,
      check: [1, 2, 30, 61, 89],
    },
    {
      name: 'twelve balls, two with cards and one with the focus ring',
      frames: (k) => ({ t: k / 60, balls: 12, cards: [2, 9], focusedSeq: 5 }),
      count: 90,
      check: [1, 45, 89],
    },
    {
      name: 'a card shown, the focus moving, a ball added and removed',
      frames: (k) => ({
        t: k / 60,
        balls: k < 30 ? 4 : k < 60 ? 5 : 4,
        cards: k >= 20 && k < 50 ? [1] : [],
        focusedSeq: k < 40 ? 0 : 3,
      }),
      count: 80,
      check: [19, 20, 21, 30, 31, 40, 41, 50, 51, 60, 61, 79],
    },
  ];

  for (const scene of scenes) {
    test(`${scene.name}: the same picture as a whole redraw, pixel for pixel`, async () => {
      const frames = Array.from({ length: scene.count }, (_, k) => scene.frames(k));
      const results = await run(frames, scene.check);
      for (const r of results) {
        const what = `at t=${r.t.toFixed(3)} s ${r.differing} pixels differ by up to ${r.maxDelta}, ${r.offCurves} of them off the arcs and threads`;
        assert.ok(r.offCurves === 0 && r.maxDelta <= EDGE_LEVELS, what);
      }
    });
  }

  test('a few swinging balls repaint a part of the stage, not all of it', async () => {
    const frames = Array.from({ length: 40 }, (_, k) => ({ t: k / 60, balls: 3 }));
    const results = await run(frames, [10, 20, 39]);
    for (const r of results) assert.ok(r.share > 0 && r.share < 0.3, `repainted share ${r.share}`);
  });
});
