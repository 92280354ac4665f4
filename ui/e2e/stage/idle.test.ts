import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import type { Browser, Page } from 'playwright-core';
import { launchBrowser, serveDist, type DistServer } from '../harness/index.ts';
import { balls, openStage } from './stage_page.ts';

// Logs, in order, every animation-frame callback the page runs ('raf'), every backdrop painted
// on the stage's canvas ('draw': each frame starts with it) and every press ('press').
const FRAME_LOG = `
  window.__frames = [];
  const log = (what) => window.__frames.push(what);
  const raf = window.requestAnimationFrame.bind(window);
  window.requestAnimationFrame = (cb) => raf((t) => { log('raf'); cb(t); });
  const fillRect = CanvasRenderingContext2D.prototype.fillRect;
  CanvasRenderingContext2D.prototype.fillRect = function (...args) {
    if (this.canvas.id === 'stage') log('draw');
    return fillRect.apply(this, args);
  };
  window.addEventListener('pointerdown', () => log('press'), { capture: true });
`;

function frameLog(page: Page): Promise<string[]> {
  return page.evaluate(() => (window as any).__frames.splice(0));
}

/** Waits until no animation frame has run for half a second: the loop is asleep. */
async function untilAsleep(page: Page): Promise<void> {
  for (let i = 0; i < 40; i++) {
    await frameLog(page);
    await page.waitForTimeout(500);
    if ((await frameLog(page)).length === 0) return;
  }
  throw new Error('the frame loop never went to sleep');
}

/** The whole canvas as bytes, kept in the page under `name`; returns how many bytes differ from `against`. */
function snapshot(page: Page, name: string, against?: string): Promise<number> {
  return page.evaluate(
    ([key, other]) => {
      const c = document.getElementById('stage') as HTMLCanvasElement;
      const data = c.getContext('2d')!.getImageData(0, 0, c.width, c.height).data;
      const w = window as any;
      w.__pictures ??= {};
      w.__pictures[key!] = data;
      if (!other) return 0;
      const before = w.__pictures[other] as Uint8ClampedArray;
      let differ = 0;
      for (let i = 0; i < data.length; i++) if (data[i] !== before[i]) differ++;
      return differ;
    },
    [name, against],
  );
}

describe('the stage at rest', () => {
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

  // Two resting balls close enough to reflect each other, and a swinging one frozen by a stored
  // pause with its pulse ring showing: everything that settles or stands still.
  const storage = {
    'metronome.scene.v1': JSON.stringify([
      { x: 0.5, length: 0.3, material: 0, seq: 1 },
      { x: 0.53, length: 0.25, material: 2, seq: 2 },
      { x: 0.2, length: 0.4, material: 1, bpm: 100, angle: 0.3, seq: 3, playing: true },
    ]),
    'metronome.paused.v1': '1',
  };

  test('a resting scene draws no frame for two seconds and asks for none', async () => {
    const o = await openStage(browser, server.url, { initScripts: [FRAME_LOG], storage });
    try {
      const { page } = o;
      await untilAsleep(page);
      await page.waitForTimeout(2000);
      assert.deepEqual(await frameLog(page), []);
      assert.deepEqual(o.errors, []);
    } finally {
      await o.close();
    }
  });

  test('a press on a sleeping stage draws in the first animation frame after it', async () => {
    const o = await openStage(browser, server.url, { initScripts: [FRAME_LOG] });
    try {
      const { page } = o;
      await untilAsleep(page);
      const [ball] = await balls(page);
      await page.mouse.move(ball!.anchorX, ball!.anchorY);
      await page.mouse.down();
      await page.waitForFunction(() => (window as any).__frames.includes('draw'));
      const log = await frameLog(page);
      assert.deepEqual(log.slice(0, 3), ['press', 'raf', 'draw'], log.join(' '));
      // Held, the ball's card shows: the picture changed.
      assert.equal(await page.evaluate(() => (window as any).__pendalo.page.stage.scene[0].notation), true);
      await page.mouse.up();
      assert.deepEqual(o.errors, []);
    } finally {
      await o.close();
    }
  });

  test('after a quiet spell the picture is the one before it, pixel for pixel, and the one a frame would draw', async () => {
    const o = await openStage(browser, server.url, { initScripts: [FRAME_LOG], storage });
    try {
      const { page } = o;
      await untilAsleep(page);
      await snapshot(page, 'before');
      await page.waitForTimeout(2000);
      assert.equal(await snapshot(page, 'after', 'before'), 0);
      // What the loop would have drawn had it kept going: one frame now, of the same scene.
      await page.evaluate(() => (window as any).__pendalo.page.tick(performance.now()));
      assert.equal(await snapshot(page, 'redrawn', 'before'), 0);
      const glints = await page.evaluate(() => [
        ...(window as any).__pendalo.page.loop.renderer.glintLevels.values(),
      ]);
      assert.ok(
        glints.some((a: number) => a > 0.1),
        `the fixture shows a reflection: ${glints}`,
      );
      assert.deepEqual(o.errors, []);
    } finally {
      await o.close();
    }
  });
});
