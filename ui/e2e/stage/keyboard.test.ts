// The page played without a mouse: every step by key, the stored scene checked after each.

import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import type { Browser, Page } from 'playwright-core';
import { launchBrowser, serveDist, type DistServer } from '../harness/index.ts';
import { balls, openStage, pixel, stored, storedScene } from './stage_page.ts';

const nextFrame = (page: Page) =>
  page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));

/** The focused element: its id, or the name of the ball stop that has the focus. */
function focused(page: Page): Promise<string> {
  return page.evaluate(() => {
    const el = document.activeElement as HTMLElement | null;
    if (!el || el === document.body) return 'body';
    return el.classList.contains('ball-stop') ? el.getAttribute('aria-label')! : `#${el.id}`;
  });
}

/** The newest line in the live region: each announcement is an element of its own. */
const said = async (page: Page) =>
  ((await page.locator('#announcer').evaluate((el) => el.lastElementChild?.textContent)) ?? '').trim();

async function press(page: Page, key: string, times = 1): Promise<void> {
  for (let i = 0; i < times; i++) await page.keyboard.press(key);
}

function flags(page: Page): Promise<{ paused: boolean; muted: boolean; locked: boolean; voicing: number }> {
  return page.evaluate(() => {
    const { stage } = (window as any).__pendalo.page;
    return { paused: stage.paused, muted: stage.muted, locked: stage.locked, voicing: stage.currentVoicing };
  });
}

describe('playing without a mouse', () => {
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

  test('a keyboard-only session: tune, start, add, pause, mute, delete, open and close the menu', async () => {
    const o = await openStage(browser, server.url);
    try {
      const { page } = o;
      // The fresh ball: centred, tempo 1, tone A6.
      await press(page, 'Tab');
      assert.equal(await focused(page), 'Ball 1, 1 BPM, A6, Bell, resting');

      await press(page, 'Shift+ArrowRight', 12);
      await press(page, 'ArrowLeft');
      let scene = (await storedScene(page))!;
      assert.deepEqual(
        scene.map((e) => [e.x, e.length, e.bpm, e.playing]),
        [[0.5, 0.22, 120, undefined]],
      );

      await press(page, 'ArrowDown', 10);
      scene = (await storedScene(page))!;
      assert.deepEqual([scene[0].note, scene[0].bpm], [14, 120]);
      assert.equal((await balls(page))[0]!.tone, 14);

      await press(page, 'Enter');
      scene = (await storedScene(page))!;
      assert.equal(scene[0].playing, true);
      assert.equal(await focused(page), 'Ball 1, 120 BPM, A4, Bell, swinging');

      // N adds a resting ball in the widest free stretch and hands it the focus.
      await press(page, 'n');
      scene = (await storedScene(page))!;
      assert.deepEqual(
        scene.map((e) => [e.x, e.length, e.bpm, e.playing]),
        [
          [0.5, scene[0].length, 120, true],
          [340 / 1280, 0.22, 1, undefined],
        ],
      );
      assert.equal(await focused(page), 'Ball 2, 1 BPM, A6, Bell, resting');
      await press(page, 'Shift+ArrowRight', 6);
      await press(page, 'ArrowLeft');
      await press(page, 'Enter');
      scene = (await storedScene(page))!;
      assert.deepEqual(
        scene.map((e) => [e.bpm, e.playing]),
        [
          [120, true],
          [60, true],
        ],
      );

      await press(page, ' ');
      assert.equal(await stored(page, 'metronome.paused.v1'), '1');
      assert.equal(await page.getAttribute('#pause-btn', 'aria-pressed'), 'true');
      await press(page, ' ');
      assert.equal(await stored(page, 'metronome.paused.v1'), '0');
      assert.equal((await flags(page)).paused, false);

      await press(page, 'm');
      assert.equal((await flags(page)).muted, true);
      assert.equal(await page.getAttribute('#mute-btn', 'aria-pressed'), 'true');

      // The removed ball hands the focus to its neighbour.
      await press(page, 'Delete');
      scene = (await storedScene(page))!;
      assert.deepEqual(
        scene.map((e) => [e.x, e.bpm, e.playing]),
        [[0.5, 120, true]],
      );
      assert.equal(await focused(page), 'Ball 1, 120 BPM, A4, Bell, swinging');

      // The stops come before the corner buttons and the dock.
      await press(page, 'Tab');
      assert.equal(await focused(page), '#sets-toggle');
      await press(page, 'Tab');
      assert.equal(await focused(page), '#menu-toggle');
      await press(page, 'Enter');
      assert.equal(await page.locator('#menu').isVisible(), true);
      assert.equal(await focused(page), '#tab-scene');
      await press(page, 'ArrowRight');
      assert.equal(await focused(page), '#tab-tempos');
      assert.equal(await page.getAttribute('#tab-tempos', 'aria-selected'), 'true');
      assert.equal(await page.locator('#tempo-grid').isVisible(), true);
      await press(page, 'End');
      assert.equal(await focused(page), '#tab-journal');
      // Tab goes round inside the open sheet, both ways.
      const inside = async () =>
        page.evaluate(() => document.getElementById('menu')!.contains(document.activeElement));
      for (let i = 0; i < 30; i++) {
        await press(page, 'Tab');
        assert.ok(await inside(), `Tab ${i + 1} left the sheet for ${await focused(page)}`);
      }
      for (let i = 0; i < 30; i++) {
        await press(page, 'Shift+Tab');
        assert.ok(await inside(), `Shift+Tab ${i + 1} left the sheet for ${await focused(page)}`);
      }
      await press(page, 'Escape');
      assert.equal(await page.locator('#menu').isVisible(), false);
      assert.equal(await focused(page), '#menu-toggle');
      assert.deepEqual(await storedScene(page), scene);
      assert.deepEqual(o.errors, []);
    } finally {
      await o.close();
    }
  });

  test('keys typed into the scheme name and a tempo field do nothing else', async () => {
    const scene = [{ x: 0.5, length: 0.3, material: 1, bpm: 120, seq: 1 }];
    const o = await openStage(browser, server.url, {
      storage: { 'metronome.scene.v1': JSON.stringify(scene) },
    });
    try {
      const { page } = o;
      const before = await storedScene(page);
      const calm = { paused: false, muted: false, locked: false, voicing: 0 };
      await page.click('#menu-toggle');
      const tempo = page.locator('#scene-grid input[type=number]').first();
      await tempo.focus();
      for (const key of ['m', 'l', 'v', 't', 'n', ' ', 'ArrowLeft', 'ArrowRight', 'Enter']) {
        await press(page, key);
      }
      assert.deepEqual(await flags(page), calm);
      assert.deepEqual(await storedScene(page), before);
      assert.equal(await page.locator('#menu').isVisible(), true);

      await page.click('#tab-schemes');
      await page.locator('#config-name').focus();
      await page.keyboard.type('Mint Lv Nt');
      await press(page, 'Backspace');
      await press(page, 'Delete');
      assert.equal(await page.locator('#config-name').inputValue(), 'Mint Lv N');
      assert.deepEqual(await flags(page), calm);
      assert.deepEqual(await storedScene(page), before);
      assert.equal(await said(page), '');
      assert.deepEqual(o.errors, []);
    } finally {
      await o.close();
    }
  });

  test('a focused control keeps its own keys: Space presses a button, Enter a button once', async () => {
    const o = await openStage(browser, server.url);
    try {
      const { page } = o;
      await page.locator('#mute-btn').focus();
      await press(page, ' ');
      assert.deepEqual(await flags(page), { paused: false, muted: true, locked: false, voicing: 0 });
      await page.locator('#pause-btn').focus();
      await press(page, 'Enter');
      assert.equal((await flags(page)).paused, true);
      // Letters still work on a button.
      await press(page, 'v');
      assert.equal((await flags(page)).voicing, 1);
      assert.equal(await page.getAttribute('#voicing-btn', 'aria-label'), 'Chord for new balls: Octave');
    } finally {
      await o.close();
    }
  });

  const spokenCases: [string, string, string][] = [
    ['ArrowRight', 'Ball 1, 121 BPM', 'Bola 1, 121 BPM'],
    ['ArrowUp', 'Ball 1, C5', 'Bola 1, Do5'],
    ['Enter', 'Ball 1, swinging', 'Bola 1, oscilando'],
    ['Enter', 'Ball 1, resting', 'Bola 1, en reposo'],
    [' ', 'Paused', 'En pausa'],
    [' ', 'Playing', 'En marcha'],
    ['m', 'Sound off', 'Sonido apagado'],
    ['m', 'Sound on', 'Sonido activado'],
    ['v', 'Chord for new balls, Octave', 'Acorde de las bolas nuevas, Octava'],
    ['c', 'Count-in, 1 bar', 'Cuenta previa, 1 compás'],
    ['r', 'Tempo trainer, on', 'Entrenador de tempo, activado'],
    ['r', 'Tempo trainer, off', 'Entrenador de tempo, desactivado'],
    ['g', 'Gap trainer, on', 'Silencios, activado'],
    ['l', 'Stage locked', 'Escenario bloqueado'],
    ['ArrowRight', 'Stage locked', 'Escenario bloqueado'],
    ['l', 'Stage unlocked', 'Escenario desbloqueado'],
    ['n', 'Ball 2, added', 'Bola 2, añadida'],
    ['Delete', 'Ball 2, removed', 'Bola 2, quitada'],
  ];
  for (const [language, column] of [
    ['en', 1],
    ['es', 2],
  ] as const) {
    test(`the live region says what each key did (${language})`, async () => {
      const scene = [{ x: 0.5, length: 0.3, material: 1, note: 14, bpm: 120, seq: 1 }];
      const o = await openStage(browser, server.url, {
        storage: { 'metronome.scene.v1': JSON.stringify(scene), 'metronome.lang.v1': language },
      });
      try {
        const { page } = o;
        assert.equal(await page.getAttribute('#announcer', 'aria-live'), 'polite');
        await press(page, 'Tab');
        for (const row of spokenCases) {
          // A reader hears only lines that arrive: each key must add one, even with the same words.
          await page.evaluate(() =>
            document.getElementById('announcer')!.lastElementChild?.classList.add('heard'),
          );
          await press(page, row[0]);
          assert.equal(await said(page), row[column], `after ${row[0]}`);
          assert.equal(
            await page.locator('#announcer > :last-child.heard').count(),
            0,
            `a new line after ${row[0]}`,
          );
        }
        assert.deepEqual(o.errors, []);
      } finally {
        await o.close();
      }
    });
  }

  test('T taps the tempo of every ball as the tap-tempo button does', async () => {
    const scene = [
      { x: 0.3, length: 0.3, material: 1, bpm: 60, seq: 1 },
      { x: 0.7, length: 0.3, material: 1, bpm: 90, seq: 2, playing: true },
    ];
    const o = await openStage(browser, server.url, {
      storage: { 'metronome.scene.v1': JSON.stringify(scene) },
      initScripts: [
        `(() => { let now = 1000; performance.now = () => now; window.__setClock = (t) => { now = t; }; })()`,
      ],
    });
    try {
      const { page } = o;
      for (const t of [5000, 5500, 6000]) {
        await page.evaluate((ms) => (window as any).__setClock(ms), t);
        await press(page, 't');
      }
      assert.deepEqual(
        (await storedScene(page))!.map((e) => [e.bpm, e.playing]),
        [
          [120, undefined],
          [120, true],
        ],
      );
      assert.equal(await said(page), 'All balls, 120 BPM');
    } finally {
      await o.close();
    }
  });

  test('C, R and G store the practice settings the menu then shows', async () => {
    const o = await openStage(browser, server.url);
    try {
      const { page } = o;
      await press(page, 'c', 2);
      await press(page, 'r');
      await press(page, 'g', 2);
      const practice = JSON.parse((await stored(page, 'metronome.practice.v1'))!);
      assert.equal(practice.countIn, 2);
      assert.equal(practice.trainer.on, true);
      assert.equal(practice.gap.on, false);
      await page.click('#menu-toggle');
      await page.click('#tab-settings');
      assert.equal(await page.inputValue('#count-in-select'), '2');
      assert.equal(await page.isChecked('#trainer-on'), true);
      assert.equal(await page.isChecked('#gap-on'), false);
    } finally {
      await o.close();
    }
  });

  test("a screen reader's click on a ball's stop starts and stops it as Enter does", async () => {
    const scene = [{ x: 0.5, length: 0.3, material: 1, bpm: 90, seq: 1 }];
    const o = await openStage(browser, server.url, {
      storage: { 'metronome.scene.v1': JSON.stringify(scene) },
    });
    try {
      const { page } = o;
      const stop = page.locator('.ball-stop').first();
      await stop.dispatchEvent('click');
      assert.equal((await storedScene(page))![0].playing, true);
      assert.equal(await said(page), 'Ball 1, swinging');
      await stop.dispatchEvent('click');
      assert.equal((await storedScene(page))![0].playing, undefined);
    } finally {
      await o.close();
    }
  });

  test('N on a full stage adds nothing and says so', async () => {
    const scene = Array.from({ length: 12 }, (_, i) => ({
      x: (i + 1) / 13,
      length: 0.3,
      material: 1,
      seq: i + 1,
    }));
    const o = await openStage(browser, server.url, {
      storage: { 'metronome.scene.v1': JSON.stringify(scene) },
    });
    try {
      const { page } = o;
      const before = await storedScene(page);
      await press(page, 'n');
      assert.equal(await said(page), 'No room for another ball');
      assert.deepEqual(await storedScene(page), before);
    } finally {
      await o.close();
    }
  });

  test('ball stops run left to right before the dock, follow a new ball, and ring the focused ball', async () => {
    const scene = [
      { x: 0.8, length: 0.3, material: 1, bpm: 60, seq: 1 },
      { x: 0.2, length: 0.3, material: 1, bpm: 70, seq: 2 },
      { x: 0.5, length: 0.3, material: 1, bpm: 80, seq: 3 },
    ];
    const o = await openStage(browser, server.url, {
      storage: { 'metronome.scene.v1': JSON.stringify(scene), 'metronome.materialsopen.v1': '0' },
    });
    try {
      const { page } = o;
      const order: string[] = [];
      for (let i = 0; i < 4; i++) {
        await press(page, 'Tab');
        order.push(await focused(page));
      }
      assert.deepEqual(
        order.map((s) => s.split(',')[0]),
        ['Ball 2', 'Ball 3', 'Ball 1', '#sets-toggle'],
      );

      // A ball made by a press gets its stop in its place within the read-out's 100 ms. The
      // press lies well above the resting balls, which hang aside at their tempos' angles.
      await page.mouse.move(400, 40);
      await page.mouse.down();
      await page.mouse.up();
      await page.waitForFunction(() => document.querySelectorAll('.ball-stop').length === 4);
      const names = await page
        .locator('.ball-stop')
        .evaluateAll((els) => els.map((el) => el.getAttribute('aria-label')!.split(',')[0]));
      assert.deepEqual(names, ['Ball 2', 'Ball 4', 'Ball 3', 'Ball 1']);

      // The ring: accent green just outside the focused ball's edge, and gone with the focus.
      const [, , middle] = await balls(page);
      const r = await page.evaluate(() => (window as any).__pendalo.page.stage.layout.ballRadius);
      const ringAt = () => pixel(page, Math.round(middle!.anchorX + r + 7), Math.round(middle!.anchorY));
      await page.locator('.ball-stop >> nth=2').focus();
      await nextFrame(page);
      const on = await ringAt();
      assert.ok(on[1] > 150 && on[1] > on[0] + 60, `ring ${on}`);
      await page.locator('#menu-toggle').focus();
      await nextFrame(page);
      const off = await ringAt();
      assert.ok(off[1] < 80, `no ring ${off}`);
      assert.deepEqual(o.errors, []);
    } finally {
      await o.close();
    }
  });

  test('Esc closes the instrument picker and gives the focus back to its toggle', async () => {
    const o = await openStage(browser, server.url);
    try {
      const { page } = o;
      await page.locator('#materials-menu .tool >> nth=3').focus();
      await press(page, 'Escape');
      assert.equal(await page.locator('#materials-menu').isVisible(), false);
      assert.equal(await focused(page), '#materials-toggle');
      assert.equal(await stored(page, 'metronome.materialsopen.v1'), '0');
      // Nothing open: Esc does nothing at all.
      await press(page, 'Escape');
      assert.equal(await focused(page), '#materials-toggle');
      assert.deepEqual(o.errors, []);
    } finally {
      await o.close();
    }
  });
});
