import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import type { Browser } from 'playwright-core';
import { launchBrowser, openPage, serveDist, type DistServer } from '../harness/index.ts';
import { balls, openStage, sceneClock, stored, storedScene } from './stage_page.ts';

describe('the page at start', () => {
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

  test('a fresh start shows one resting ball at the centre, the counter 1/12 and the open picker', async () => {
    const o = await openStage(browser, server.url);
    try {
      const { page } = o;
      assert.equal(await page.title(), 'PE:NDALO');
      const [b, ...rest] = await balls(page);
      assert.equal(rest.length, 0);
      assert.deepEqual(
        [b!.pivotX, b!.anchorX, b!.anchorY, b!.thread, b!.bpm, b!.sounding],
        [640, 640, 152, 176, 1, false],
      );
      await page.waitForFunction(() => document.getElementById('ball-count')!.textContent === '1/12');
      assert.equal(await page.locator('#materials-menu .tool.active').textContent(), 'Bell');
      assert.ok(await page.locator('#materials-menu').isVisible());
      assert.equal(
        await page.locator('#hint').textContent(),
        'touch a ball and pull to set the tempo; drag down to delete',
      );
      assert.deepEqual(await storedScene(page), [
        { x: 0.5, length: 0.22, material: 1, bpm: 1, seq: 1, tone: 24 },
      ]);
      assert.deepEqual(o.errors, []);
    } finally {
      await o.close();
    }
  });

  test('a stored scene comes back with only its playing entries swinging; odd values are clamped', async () => {
    const scene = [
      { x: 0.2, length: 0.3, material: 0, bpm: 90, seq: 4, playing: true },
      { x: 0.5, length: 0.4, material: 2, voicing: 3, bpm: 60, seq: 7 },
      { x: 7, length: 5, material: 99, note: 80, bpm: 9999, angle: 3, seq: 9 },
    ];
    const o = await openStage(browser, server.url, {
      storage: { 'metronome.scene.v1': JSON.stringify(scene), 'metronome.voicing.v1': '3' },
    });
    try {
      const got = await balls(o.page);
      assert.deepEqual(
        got.map((b) => [b.sounding, b.material, b.voicing, b.seq]),
        [
          [true, 0, 0, 4],
          [false, 2, 3, 7],
          // 99 clamps to the last material, the Click.
          [false, 12, 0, 9],
        ],
      );
      // Pushed to the right edge, then back until its level rest position is on the stage.
      assert.deepEqual(
        [got[2]!.pivotX, got[2]!.anchorX, got[2]!.note, got[2]!.bpm, got[2]!.angle],
        [640, 1240, 25, 300, Math.PI / 2],
      );
      assert.ok(Math.abs(got[2]!.thread - 600) < 1e-9);
      await o.page.waitForFunction(() => document.getElementById('ball-count')!.textContent === '3/12');
      await o.page.waitForFunction(() => !document.getElementById('ball-info')!.hidden);
      const lines = (await o.page.locator('#ball-info').textContent())!.split('\n');
      assert.match(lines[0]!, /^ 1  90 BPM [A-G]\d {3}Wood$/);
      assert.match(lines[1]!, /^ 2  60 BPM [A-G]\d {3}Glass Major$/);
      assert.match(lines[2]!, /^ 3 300 BPM C7 {3}Click$/);
      // The hint fades out through a transition: wait for its end rather than race it.
      await o.page.waitForFunction(() => getComputedStyle(document.getElementById('hint')!).opacity === '0');
      assert.deepEqual(o.errors, []);
    } finally {
      await o.close();
    }
  });

  test('a stored empty list gives an empty stage', async () => {
    const o = await openStage(browser, server.url, { storage: { 'metronome.scene.v1': '[]' } });
    try {
      assert.deepEqual(await balls(o.page), []);
      await o.page.waitForFunction(() => document.getElementById('ball-count')!.textContent === '0/12');
      assert.equal(await o.page.locator('#ball-info').isHidden(), true);
      assert.deepEqual(await storedScene(o.page), []);
    } finally {
      await o.close();
    }
  });

  test('a stored pause comes back: Pause is active and the swing stays frozen', async () => {
    const scene = [{ x: 0.5, length: 0.4, material: 0, bpm: 120, angle: 0.4, seq: 1, playing: true }];
    const o = await openStage(browser, server.url, {
      storage: { 'metronome.scene.v1': JSON.stringify(scene), 'metronome.paused.v1': '1' },
    });
    try {
      const { page } = o;
      assert.equal(await page.locator('#pause-btn').getAttribute('class'), 'active');
      const t0 = await sceneClock(page);
      await page.waitForTimeout(300);
      assert.equal(await sceneClock(page), t0);
      await page.click('#pause-btn');
      assert.equal(await stored(page, 'metronome.paused.v1'), '0');
      assert.notEqual(await page.locator('#pause-btn').getAttribute('class'), 'active');
    } finally {
      await o.close();
    }
  });

  test('a fault inside boot is reported as the step that failed and leaves the stage inert', async () => {
    // Wiring the dock is one of boot's last steps: everything before it has run.
    const o = await openPage(browser, server.url, {
      initScripts: [
        `(() => {
          const add = EventTarget.prototype.addEventListener;
          EventTarget.prototype.addEventListener = function (...args) {
            if (this.id === 'lock-btn') throw new Error('dock wiring broke');
            return add.apply(this, args);
          };
        })();`,
      ],
    });
    try {
      const { page } = o;
      assert.equal(await page.evaluate(() => (window as any).__pendalo.ready), false);
      // Reported once, with the error, and no unhandled rejection besides.
      assert.equal(o.errors.length, 1, o.errors.join('\n'));
      assert.ok(
        /^console: Stage boot failed while wiring the dock .*dock wiring broke/.test(o.errors[0]!),
        o.errors[0],
      );
      const before = await page.evaluate(() => (window as any).__pendalo.page.stage.scene.length);
      await page.mouse.click(300, 200);
      assert.deepEqual(
        await page.evaluate(() => {
          const { stage } = (window as any).__pendalo.page;
          return [stage.booted, stage.scene.length];
        }),
        [false, before],
      );
    } finally {
      await o.close();
    }
  });

  test('a disposed page listens no more: a resize, a press and a hidden window leave the stage as it was', async () => {
    const o = await openStage(browser, server.url);
    try {
      const { page } = o;
      const look = () =>
        page.evaluate(() => {
          const { stage } = (window as any).__pendalo.page;
          return [stage.layout.width, stage.scene.length, stage.paused];
        });
      await page.evaluate(() => (window as any).__pendalo.page.dispose());
      const before = await look();
      await page.setViewportSize({ width: 900, height: 700 });
      await page.mouse.click(300, 500);
      await page.evaluate(() => document.dispatchEvent(new Event('visibilitychange')));
      await page.waitForTimeout(100);
      assert.deepEqual(await look(), before);
      assert.deepEqual(o.errors, []);
    } finally {
      await o.close();
    }
  });

  test('without a 2D context the page stops with "2D context unavailable"', async () => {
    const o = await openPage(browser, server.url, {
      initScripts: ['HTMLCanvasElement.prototype.getContext = function () { return null; };'],
    });
    try {
      assert.equal(await o.page.evaluate(() => (window as any).__pendalo.ready), false);
      assert.ok(
        o.errors.some((e) => e.includes('2D context unavailable')),
        o.errors.join('\n'),
      );
    } finally {
      await o.close();
    }
  });
});
