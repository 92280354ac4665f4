// The chrome around the stage at the smallest window the host allows and at a common laptop
// size, in both languages, with the longest texts the page shows: a full scene in musical
// mode with long names, the longest starter set's name, and the picker open. No two fixed
// elements overlap and no text is cut. Screenshots go to PENDALO_SHOTS when it names a folder.

import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import path from 'node:path';
import type { Browser } from 'playwright-core';
import { launchBrowser, serveDist, type DistServer } from '../harness/index.ts';
import { openStage } from './stage_page.ts';

// Deep Bell at 300 bpm with an octave gives the longest read-out line in either language.
const scene = Array.from({ length: 12 }, (_, i) => ({
  x: (i + 1) / 13,
  length: 0.25 + 0.04 * i,
  material: 4,
  voicing: 1,
  bpm: 300,
  seq: i + 1,
}));

const chrome = [
  '#controls',
  '#ball-count',
  '#set-name',
  '#sets-toggle',
  '#menu-toggle',
  '#materials-toggle',
  '#materials-menu',
  '#ball-info',
  '#hint',
  '#dock',
];

interface Box {
  id: string;
  left: number;
  top: number;
  right: number;
  bottom: number;
  /** Text wider or taller than the box shows it: it is cut. */
  cut: boolean;
}

const sizes: [number, number][] = [
  [360, 640],
  [1280, 800],
];

describe('small windows', () => {
  let browser: Browser;
  let server: DistServer;
  before(async () => {
    browser = await launchBrowser();
    server = await serveDist();
  });
  after(async () => {
    await browser.close();
    await server.close();
  });

  for (const [width, height] of sizes) {
    for (const lang of ['en', 'es']) {
      test(`at ${width}×${height} in ${lang} nothing overlaps and nothing is cut`, async () => {
        const o = await openStage(browser, server.url, {
          viewport: { width, height },
          storage: {
            'metronome.scene.v1': JSON.stringify(scene),
            'metronome.lang.v1': lang,
            'metronome.musical.v1': '1',
            'metronome.setname.v1': JSON.stringify({ type: 'builtin', id: 'trezvon' }),
          },
        });
        try {
          await o.page.waitForFunction(() => !document.getElementById('ball-info')!.hidden);
          await measure('picker-open');
          await o.page.click('#materials-toggle');
          await measure('picker-closed');
        } finally {
          await o.close();
        }

        async function measure(state: string): Promise<void> {
          const { page } = o;
          const boxes: Box[] = await page.evaluate((ids) => {
            const out = [];
            for (const id of ids) {
              const el = document.querySelector(id) as HTMLElement;
              const r = el.getBoundingClientRect();
              const style = getComputedStyle(el);
              if (el.hidden || r.width === 0 || style.opacity === '0' || style.visibility === 'hidden')
                continue;
              const cut = el.scrollWidth > el.clientWidth + 1 || el.scrollHeight > el.clientHeight + 1;
              out.push({ id, left: r.left, top: r.top, right: r.right, bottom: r.bottom, cut });
            }
            return out;
          }, chrome);
          if (process.env.PENDALO_SHOTS) {
            await page.screenshot({
              path: path.join(process.env.PENDALO_SHOTS, `chrome-${width}x${height}-${lang}-${state}.png`),
            });
          }
          const overlaps: string[] = [];
          for (const [i, a] of boxes.entries()) {
            for (const b of boxes.slice(i + 1)) {
              const apart = a.right <= b.left || b.right <= a.left || a.bottom <= b.top || b.bottom <= a.top;
              if (!apart) overlaps.push(`${a.id} × ${b.id}`);
            }
          }
          const outside = boxes
            .filter((b) => b.left < 0 || b.top < 0 || b.right > width || b.bottom > height)
            .map((b) => b.id);
          // The picker's list scrolls by design when it is taller than its room.
          const cut = boxes.filter((b) => b.cut && b.id !== '#materials-menu').map((b) => b.id);
          assert.deepEqual({ state, overlaps, outside, cut }, { state, overlaps: [], outside: [], cut: [] });
          // Everything shows, except on a narrow window the read-out while the picker is open.
          const infoHidden = width <= 560 && state === 'picker-open';
          const expected = chrome.filter(
            (id) =>
              !(id === '#materials-menu' && state === 'picker-closed') &&
              !(id === '#ball-info' && infoHidden),
          );
          assert.deepEqual(
            boxes.map((b) => b.id),
            expected,
            state,
          );
          assert.deepEqual(o.errors, []);
        }
      });
    }
  }
});
