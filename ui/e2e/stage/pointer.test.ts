import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import type { Browser, Page } from 'playwright-core';
import { launchBrowser, serveDist, type DistServer } from '../harness/index.ts';
import { balls, openStage, pixel, pull, sceneClock, storedScene } from './stage_page.ts';

const nextFrame = (page: Page) =>
  page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
const registered = (page: Page) =>
  page.evaluate(() => (window as any).__pendalo.page.stage.engine.metronomes.size as number);

describe('pointer interaction on the page', () => {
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

  test('press, pull and release on empty space creates a ball that swings from the release angle', async () => {
    const o = await openStage(browser, server.url, { storage: { 'metronome.scene.v1': '[]' } });
    try {
      const { page } = o;
      await pull(page, [
        [300, 200],
        [380, 300],
        [460, 360],
      ]);
      await pull(page, [
        [900, 150],
        [870, 330],
      ]);
      const [wide, narrow] = await balls(page);
      assert.ok(wide!.sounding && narrow!.sounding);
      assert.ok(Math.abs(wide!.angle - Math.atan2(160, 384)) < 1e-9);
      assert.ok(
        narrow!.angle < 0 && wide!.bpm > narrow!.bpm && narrow!.bpm > 1,
        `${wide!.bpm} ${narrow!.bpm}`,
      );
      assert.equal(await registered(page), 2);
      assert.deepEqual(
        (await storedScene(page))!.map((e) => [e.playing, e.bpm]),
        [
          [true, wide!.bpm],
          [true, narrow!.bpm],
        ],
      );
      assert.equal(await page.evaluate(() => document.body.classList.contains('dragging')), false);
      assert.deepEqual(o.errors, []);
    } finally {
      await o.close();
    }
  });

  test('a tap glides the ball back to rest in 0.28 s of the scene clock', async () => {
    const o = await openStage(browser, server.url);
    try {
      const { page } = o;
      await page.mouse.move(660, 170);
      await page.mouse.down();
      assert.equal(await page.evaluate(() => (window as any).__pendalo.page.stage.scene[0].notation), true);
      await page.mouse.up();
      const [b] = await balls(page);
      assert.equal(b!.returning, true);
      const from = await page.evaluate(
        () => (window as any).__pendalo.page.stage.scene[0].retStart as number,
      );
      await page.waitForFunction(() => !(window as any).__pendalo.page.stage.scene[0].returning, null, {
        polling: 'raf',
      });
      assert.ok((await sceneClock(page)) - from >= 0.28);
      await nextFrame(page);
      const drawn = await page.evaluate(() => {
        const s = (window as any).__pendalo.page.stage.scene[0];
        return [s.lastX, s.lastY];
      });
      assert.deepEqual(drawn, [640, 152]);
    } finally {
      await o.close();
    }
  });

  test('a downward pull catches a swinging ball, which then glides home silent', async () => {
    const scene = [{ x: 0.5, length: 0.4, material: 0, bpm: 40, angle: 0.08, seq: 1, playing: true }];
    const o = await openStage(browser, server.url, {
      storage: { 'metronome.scene.v1': JSON.stringify(scene) },
    });
    try {
      const { page } = o;
      const [b] = await balls(page);
      await pull(page, [
        [b!.anchorX, b!.anchorY],
        [b!.anchorX, b!.anchorY + 160],
      ]);
      const [after] = await balls(page);
      assert.deepEqual([after!.sounding, after!.returning], [false, true]);
      assert.equal(await registered(page), 0);
      assert.equal((await storedScene(page))![0].playing, undefined);
    } finally {
      await o.close();
    }
  });

  test('dragged into the delete zone the ball arms it red and is removed on release', async () => {
    const scene = [
      { x: 0.3, length: 0.3, material: 0, seq: 1 },
      { x: 0.7, length: 0.3, material: 2, seq: 2 },
    ];
    const o = await openStage(browser, server.url, {
      storage: { 'metronome.scene.v1': JSON.stringify(scene) },
    });
    try {
      const { page } = o;
      const [b] = await balls(page);
      await page.mouse.move(b!.anchorX, b!.anchorY);
      await page.mouse.down();
      await page.mouse.move(640, 400, { steps: 4 });
      await nextFrame(page);
      const grey = await pixel(page, 530, 680);
      // While a ball is held the picker and the hint step aside (after their fades).
      await page.waitForFunction(() =>
        ['materials-menu', 'hint'].every(
          (id) => getComputedStyle(document.getElementById(id)!).opacity === '0',
        ),
      );
      assert.equal(
        await page.evaluate(() => getComputedStyle(document.getElementById('materials-menu')!).pointerEvents),
        'none',
      );
      await page.mouse.move(640, 700, { steps: 4 });
      await nextFrame(page);
      const red = await pixel(page, 530, 680);
      assert.ok(Math.abs(grey[0] - grey[2]) < 20 && grey[0] > 20, `grey ${grey}`);
      assert.ok(red[0] > 60 && red[0] > 2 * red[1] && red[0] > 2 * red[2], `red ${red}`);
      await page.mouse.up();
      assert.deepEqual(
        (await balls(page)).map((x) => x.seq),
        [2],
      );
      assert.deepEqual(
        (await storedScene(page))!.map((e) => e.seq),
        [2],
      );
      await page.waitForFunction(() => document.getElementById('ball-count')!.textContent === '1/12');
    } finally {
      await o.close();
    }
  });

  test('with 12 balls empty space does nothing and the counter is full; a ball is still grabbed', async () => {
    const scene = Array.from({ length: 12 }, (_, i) => ({
      x: (i + 0.5) / 12,
      length: 0.25,
      material: 0,
      seq: i + 1,
    }));
    const o = await openStage(browser, server.url, {
      storage: { 'metronome.scene.v1': JSON.stringify(scene) },
    });
    try {
      const { page } = o;
      await page.waitForFunction(() => document.getElementById('ball-count')!.className === 'full');
      assert.equal(await page.locator('#ball-count').textContent(), '12/12');
      await pull(page, [
        [640, 380],
        [700, 400],
      ]);
      assert.equal((await balls(page)).length, 12);
      const [, second] = await balls(page);
      await pull(page, [
        [second!.anchorX, second!.anchorY],
        [second!.pivotX + 60, 250],
      ]);
      assert.equal((await balls(page))[1]!.sounding, true);
    } finally {
      await o.close();
    }
  });

  test('two touches pull two balls at once, and a cancelled touch releases its ball', async () => {
    const scene = [
      { x: 0.25, length: 0.3, material: 0, seq: 1 },
      { x: 0.75, length: 0.3, material: 0, seq: 2 },
    ];
    const o = await openStage(browser, server.url, {
      hasTouch: true,
      storage: { 'metronome.scene.v1': JSON.stringify(scene) },
    });
    try {
      const { page } = o;
      const [a, b] = await balls(page);
      const cdp = await page.context().newCDPSession(page);
      const touch = (type: string, points: { x: number; y: number; id: number }[]) =>
        cdp.send('Input.dispatchTouchEvent', { type, touchPoints: points } as any);
      await touch('touchStart', [
        { x: a!.anchorX, y: a!.anchorY, id: 1 },
        { x: b!.anchorX, y: b!.anchorY, id: 2 },
      ]);
      for (let i = 1; i <= 5; i++) {
        await touch('touchMove', [
          { x: a!.anchorX - 30 * i, y: a!.anchorY + 10 * i, id: 1 },
          { x: b!.anchorX + 25 * i, y: b!.anchorY + 12 * i, id: 2 },
        ]);
      }
      const held = await balls(page);
      assert.deepEqual(
        held.map((x) => x.dragging),
        [true, true],
      );
      await touch('touchEnd', [{ x: b!.anchorX + 125, y: b!.anchorY + 60, id: 2 }]);
      await touch('touchCancel', []);
      const done = await balls(page);
      assert.deepEqual(
        done.map((x) => [x.dragging, x.sounding]),
        [
          [false, true],
          [false, true],
        ],
      );
      assert.ok(done[0]!.angle < 0 && done[1]!.angle > 0);
      assert.equal(await page.evaluate(() => document.body.classList.contains('dragging')), false);
    } finally {
      await o.close();
    }
  });

  test('while locked presses are ignored, the read-out and the picker are hidden', async () => {
    const o = await openStage(browser, server.url);
    try {
      const { page } = o;
      await page.waitForFunction(() => !document.getElementById('ball-info')!.hidden);
      await page.click('#lock-btn');
      assert.equal(await page.locator('#lock-btn').textContent(), 'Unlock');
      await pull(page, [
        [300, 200],
        [380, 300],
      ]);
      await pull(page, [
        [640, 152],
        [700, 250],
      ]);
      assert.deepEqual(
        (await balls(page)).map((b) => b.sounding),
        [false],
      );
      await page.waitForFunction(() => document.getElementById('ball-info')!.hidden);
      assert.equal(await page.locator('#materials-menu').isVisible(), false);
      assert.equal(
        await page.evaluate(() => getComputedStyle(document.getElementById('materials-toggle')!).opacity),
        '0.4',
      );
      await page.click('#lock-btn');
      assert.equal(await page.locator('#materials-menu').isVisible(), true);
      await page.waitForFunction(() => !document.getElementById('ball-info')!.hidden);
    } finally {
      await o.close();
    }
  });
});
