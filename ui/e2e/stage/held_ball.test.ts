// A ball a finger holds can be removed or restarted from the menu (a second finger works the
// sheet). The hold ends with it: the page body must not keep the class `dragging`, which makes
// the instrument picker transparent and deaf to clicks.

import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import type { Browser } from 'playwright-core';
import { launchBrowser, serveDist, type DistServer } from '../harness/index.ts';
import { openStage } from './stage_page.ts';

// Tempo 1 hangs straight down, so the swinging ball stays where the press finds it.
const scene = [{ x: 0.5, length: 0.3, material: 0, bpm: 1, seq: 1, playing: true }];

// Each path calls the stage's controls as the menu does.
const paths: [string, string][] = [
  ['clearing the scene', 'c.onClearScene()'],
  ['opening a starter set', "c.onOpenSet({ id: 'x', balls: [{ bpm: 60, material: 0 }] })"],
  [
    'opening a scheme',
    "c.onOpenScheme({ tempos: [60], balls: [{ x: 0.3, length: 0.3, material: 2 }], practice: null }, 'S')",
  ],
  ['editing the held ball', 'c.onEditBall(0, { material: 3 })'],
  ['tap tempo', 'c.onTapTempo(120)'],
  ['switching musical mode', 'c.onMusicalChange(true)'],
];

describe('a held ball removed or restarted from the menu', () => {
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

  for (const [name, call] of paths) {
    test(`${name} ends the hold: the class goes and the picker answers`, async () => {
      const o = await openStage(browser, server.url, {
        storage: { 'metronome.scene.v1': JSON.stringify(scene), 'metronome.musical.v1': '0' },
      });
      try {
        const { page } = o;
        const at = await page.evaluate(() => {
          const b = (window as any).__pendalo.page.stage.scene[0];
          return { x: b.anchor.x as number, y: b.anchor.y as number };
        });
        await page.mouse.move(at.x, at.y);
        await page.mouse.down();
        const held = () => page.evaluate(() => document.body.classList.contains('dragging'));
        assert.equal(await held(), true);
        await page.evaluate(`(() => { const c = window.__pendalo.page.controls; ${call}; })()`);
        assert.equal(await held(), false, 'while the finger is still down');
        await page.mouse.up();
        assert.equal(await held(), false, 'after the finger lifts');
        await page.click('#materials-menu .tool >> text=Gong');
        assert.equal(await page.evaluate(() => (window as any).__pendalo.page.stage.currentMaterial), 11);
        assert.deepEqual(o.errors, []);
      } finally {
        await o.close();
      }
    });
  }
});
