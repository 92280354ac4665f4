import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import type { Browser, Page } from 'playwright-core';
import { launchBrowser, openPage, serveDist, type DistServer } from '../harness/index.ts';
import { balls, openStage, pixel, pull, stored } from './stage_page.ts';

const nextFrame = (page: Page) =>
  page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));

describe('picker, dock and window size', () => {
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

  test('the picked material goes to the next ball only; the picker closes without storing it closed', async () => {
    const o = await openStage(browser, server.url);
    try {
      const { page } = o;
      await page.click('#materials-menu .tool >> text=Gong');
      assert.equal(await page.locator('#materials-menu').isVisible(), false);
      assert.equal(await stored(page, 'metronome.materialsopen.v1'), null);
      assert.equal(await stored(page, 'metronome.material.v1'), '11');
      await pull(page, [
        [300, 200],
        [340, 300],
      ]);
      assert.deepEqual(
        (await balls(page)).map((b) => b.material),
        [1, 11],
      );
      await page.click('#materials-toggle');
      assert.equal(await page.locator('#materials-menu .tool.active').textContent(), 'Gong');
      assert.equal(await stored(page, 'metronome.materialsopen.v1'), '1');
      await page.click('#materials-toggle');
      assert.equal(await stored(page, 'metronome.materialsopen.v1'), '0');
      await page.reload();
      await page.evaluate(() => (window as any).__pendalo.ready);
      assert.equal(await page.locator('#materials-menu').isVisible(), false);
    } finally {
      await o.close();
    }
  });

  test('a ball shows its material on the canvas: wood is brown, glass is pale blue', async () => {
    const scene = [
      { x: 0.3, length: 0.3, material: 0, seq: 1 },
      { x: 0.7, length: 0.3, material: 2, seq: 2 },
    ];
    const o = await openStage(browser, server.url, {
      storage: { 'metronome.scene.v1': JSON.stringify(scene), 'metronome.materialsopen.v1': '0' },
    });
    try {
      const { page } = o;
      await nextFrame(page);
      const [wood, glass] = await balls(page);
      // Below and right of the centre: body gradient, clear of the specular dot and the knot.
      const w = await pixel(page, Math.round(wood!.anchorX + 8), Math.round(wood!.anchorY + 22));
      const g = await pixel(page, Math.round(glass!.anchorX + 8), Math.round(glass!.anchorY + 22));
      assert.ok(w[0] > w[1] && w[1] > w[2] && w[0] - w[2] > 60, `wood ${w}`);
      assert.ok(g[2] >= g[0] && g[2] > 120 && g[2] - g[0] < 60, `glass ${g}`);
    } finally {
      await o.close();
    }
  });

  test('a resize keeps tones, order, tempos and every swing and beat grid, and leaves the store alone', async () => {
    const scene = [
      { x: 0.8, length: 0.5, material: 0, bpm: 120, angle: 0.3, seq: 1, playing: true },
      { x: 0.2, length: 0.3, material: 0, bpm: 60, seq: 2 },
    ];
    const o = await openStage(browser, server.url, {
      storage: { 'metronome.scene.v1': JSON.stringify(scene) },
    });
    try {
      const { page } = o;
      const before = await balls(page);
      const text = await stored(page, 'metronome.scene.v1');
      await page.setViewportSize({ width: 900, height: 600 });
      await page.waitForFunction(() => (window as any).__pendalo.page.stage.layout.width === 900);
      const after = await balls(page);
      assert.deepEqual(
        after.map((b) => b.pivotX),
        [600, 300],
      );
      assert.deepEqual(
        after.map((b) => [b.tone, b.bpm, b.angle]),
        before.map((b) => [b.tone, b.bpm, b.angle]),
      );
      // A swinging ball is not restarted: the same start, so the same beat grid.
      assert.deepEqual(
        after.map((b) => [b.start, b.sounding]),
        before.map((b) => [b.start, b.sounding]),
      );
      assert.equal(await stored(page, 'metronome.scene.v1'), text);
      const canvas = await page.evaluate(() => {
        const c = document.getElementById('stage') as HTMLCanvasElement;
        return [c.width, c.height];
      });
      assert.deepEqual(canvas, [900, 600]);
    } finally {
      await o.close();
    }
  });

  test('the voicing button cycles through six voicings back to Single and new balls take it', async () => {
    const o = await openStage(browser, server.url);
    try {
      const { page } = o;
      const seen: string[] = [];
      for (let i = 0; i < 6; i++) {
        await page.click('#voicing-btn');
        seen.push((await page.locator('#voicing-btn').textContent())!);
      }
      assert.deepEqual(seen, ['Octave', 'Power', 'Major', 'Minor', 'Sus4', 'Single']);
      await page.click('#voicing-btn');
      assert.equal(await stored(page, 'metronome.voicing.v1'), '1');
      await pull(page, [
        [300, 200],
        [340, 300],
      ]);
      assert.deepEqual(
        (await balls(page)).map((b) => b.voicing),
        [0, 1],
      );
    } finally {
      await o.close();
    }
  });

  test('in Spanish the dock, the hint and the picker speak Spanish with the same highlight', async () => {
    const o = await openStage(browser, server.url, {
      storage: { 'metronome.lang.v1': 'es', 'metronome.material.v1': '2' },
    });
    try {
      const { page } = o;
      const texts = await page.evaluate(() =>
        ['lock-btn', 'mute-btn', 'pause-btn', 'voicing-btn'].map(
          (id) => document.getElementById(id)!.textContent,
        ),
      );
      assert.deepEqual(texts, ['Bloquear', 'Silencio', 'Pausa', 'Nota']);
      assert.match((await page.locator('#hint').textContent())!, /^toca una bola/);
      assert.deepEqual((await page.locator('#materials-menu .tool').allTextContents()).slice(0, 3), [
        'Madera',
        'Campana',
        'Vidrio',
      ]);
      assert.equal(await page.locator('#materials-menu .tool.active').textContent(), 'Vidrio');
    } finally {
      await o.close();
    }
  });

  test('accented beats vibrate with haptics on, but not before the first touch of the page', async () => {
    const scene = [{ x: 0.5, length: 0.4, material: 0, bpm: 240, angle: 0.4, seq: 1, playing: true }];
    // Every evaluate from the test counts as a user gesture, so the page is left alone until
    // its first accents have passed.
    const o = await openPage(browser, server.url, {
      noNavigate: true,
      storage: { 'metronome.scene.v1': JSON.stringify(scene) },
      initScripts: [
        'window.__vibrations = []; navigator.vibrate = (ms) => { window.__vibrations.push(ms); return true; };',
      ],
    });
    try {
      const { page } = o;
      await page.goto(server.url);
      await page.waitForTimeout(2500);
      const untouched = await page.evaluate(() => ({
        felt: [...(window as any).__vibrations] as number[],
        beat: (window as any).__pendalo.page.stage.scene[0]?.lastBeatIndex as number,
      }));
      assert.ok(untouched.beat >= 4, `beat ${untouched.beat}`);
      assert.deepEqual(untouched.felt, []);
      await page.mouse.click(640, 700);
      await page.waitForFunction(
        (b) => (window as any).__pendalo.page.stage.scene[0].lastBeatIndex >= b + 8,
        untouched.beat,
      );
      const felt = await page.evaluate(() => (window as any).__vibrations as number[]);
      assert.ok(felt.length >= 1 && felt.length <= 3 && felt.every((ms) => ms === 12), String(felt));
    } finally {
      await o.close();
    }
  });

  test('mute silences the engine without storing it', async () => {
    const o = await openStage(browser, server.url);
    try {
      const { page } = o;
      await page.click('#mute-btn');
      assert.equal(await page.locator('#mute-btn').getAttribute('class'), 'active');
      assert.equal(await page.evaluate(() => (window as any).__pendalo.page.stage.engine.muted), true);
      await page.reload();
      await page.evaluate(() => (window as any).__pendalo.ready);
      assert.equal(await page.evaluate(() => (window as any).__pendalo.page.stage.engine.muted), false);
    } finally {
      await o.close();
    }
  });
});
