import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import type { Page } from 'playwright-core';
import {
  activeTab,
  keys,
  liveBalls,
  menuShown,
  openMenuOn,
  sceneOf,
  stored,
  storedJson,
  texts,
  withPage,
  menuRig,
} from './menu_page.ts';

const listed = (page: Page) => texts(page, '#config-grid .card-title');
const storedNames = async (page: Page) =>
  ((await storedJson(page, keys.schemes)) ?? []).map((s: any) => s.name);

async function save(page: Page, name: string, how: 'button' | 'enter' = 'button'): Promise<void> {
  await page.fill('#config-name', name);
  if (how === 'enter') await page.press('#config-name', 'Enter');
  else await page.click('#config-save');
}

const removeScheme = (page: Page, name: string) =>
  page.click(`#config-grid .card:has(.card-title:text-is("${name}")) button.remove`);
const openScheme = (page: Page, name: string) =>
  page.click(`#config-grid .card:has(.card-title:text-is("${name}")) button.open`);

describe('the Schemes tab', () => {
  const rig = menuRig();

  test('empty names number themselves without replacing a kept scheme; Enter saves; the field empties', async () => {
    await withPage(rig.browser, rig.server.url, {}, async (page) => {
      await openMenuOn(page, 'schemes');
      assert.deepEqual(await texts(page, '#config-grid > *'), ['Nothing saved yet.']);
      await save(page, '');
      await save(page, '   ', 'enter');
      await save(page, '');
      assert.deepEqual(await listed(page), ['Scheme 3', 'Scheme 2', 'Scheme 1']);
      assert.equal(await page.inputValue('#config-name'), '');
      assert.deepEqual([await menuShown(page), await activeTab(page)], [true, 'schemes']);

      // With 1 deleted, the count alone would give "Scheme 3" again and replace it.
      await removeScheme(page, 'Scheme 1');
      assert.deepEqual(await listed(page), ['Scheme 3', 'Scheme 2']);
      await save(page, '');
      assert.deepEqual(await listed(page), ['Scheme 4', 'Scheme 3', 'Scheme 2']);
      assert.deepEqual(await storedNames(page), ['Scheme 4', 'Scheme 3', 'Scheme 2']);
    });
  });

  test('Enter held in the name field saves once', async () => {
    await withPage(rig.browser, rig.server.url, {}, async (page) => {
      await openMenuOn(page, 'schemes');
      await page.fill('#config-name', 'Held');
      await page.focus('#config-name');
      // The key's own repeats arrive as further keydowns marked as repeats.
      for (let i = 0; i < 4; i++) await page.keyboard.down('Enter');
      await page.keyboard.up('Enter');
      assert.deepEqual(await listed(page), ['Held']);
      assert.deepEqual(await storedNames(page), ['Held']);
    });
  });

  test('a trimmed name replaces its scheme, another letter case adds one, and names stop at 40 characters', async () => {
    await withPage(
      rig.browser,
      rig.server.url,
      { storage: { [keys.scene]: sceneOf({ bpm: 60, playing: true }) } },
      async (page) => {
        await openMenuOn(page, 'schemes');
        await save(page, '  Waltz  ');
        await page.evaluate(() => (window as any).__pendalo.page.controls.onPresets([90, 30]));
        await save(page, 'Waltz', 'enter');
        await save(page, 'waltz');
        assert.deepEqual(await listed(page), ['waltz', 'Waltz']);
        const waltz = (await storedJson(page, keys.schemes))[1];
        // The working favourites were taken when the sheet opened; the scene is stored as the stage writes it.
        assert.deepEqual(waltz.presets, [20, 40, 60, 80, 100, 120, 140, 160, 180, 200]);
        assert.equal(waltz.balls.length, 1);
        assert.deepEqual([waltz.balls[0].bpm, waltz.balls[0].playing], [60, true]);
        assert.equal((await texts(page, '#config-grid .card-meta'))[1], '1 balls');

        const long = 'A long name for a scheme that goes on and on';
        await page.locator('#config-name').pressSequentially(long);
        await page.click('#config-save');
        assert.equal((await storedNames(page))[0], long.slice(0, 40));
      },
    );
  });

  test('opening a scheme starts every ball, sorts its favourites, labels the set and closes the sheet', async () => {
    const scheme = {
      name: 'Evening',
      presets: [140, 60, 100],
      balls: [
        { x: 0.3, length: 0.3, material: 2, bpm: 72, seq: 1 },
        { x: 0.6, length: 0.4, material: 4, bpm: 40, voicing: 3, seq: 2 },
      ],
      savedAt: 5,
    };
    await withPage(rig.browser, rig.server.url, { storage: { [keys.schemes]: [scheme] } }, async (page) => {
      await openMenuOn(page, 'schemes');
      assert.deepEqual(await texts(page, '#config-grid .card >> nth=0 >> button'), ['Open', 'File', '×']);
      assert.equal(await page.getAttribute('#config-grid button.remove', 'aria-label'), 'Remove scheme');
      await openScheme(page, 'Evening');
      assert.equal(await menuShown(page), false);
      const balls = await liveBalls(page);
      assert.deepEqual(
        balls.map((b) => [b.bpm, b.material, b.voicing, b.sounding]),
        [
          [72, 2, 0, true],
          [40, 4, 3, true],
        ],
      );
      assert.equal(await page.locator('#set-name').textContent(), 'Evening');
      assert.deepEqual(await storedJson(page, keys.currentSet), { type: 'scheme', name: 'Evening' });
      assert.deepEqual(await storedJson(page, keys.presets), [60, 100, 140]);
      await openMenuOn(page, 'tempos');
      const shown = await page
        .locator('#tempo-grid input')
        .evaluateAll((els) => els.map((el) => (el as HTMLInputElement).value));
      assert.deepEqual(shown, ['60', '100', '140']);
    });
  });

  test('deleting the current scheme asks nothing and leaves its label on the stage', async () => {
    const storage = {
      [keys.schemes]: [{ name: 'Evening', presets: [], balls: sceneOf({ bpm: 90 }), savedAt: 5 }],
    };
    await withPage(rig.browser, rig.server.url, { storage }, async (page) => {
      await openMenuOn(page, 'schemes');
      await openScheme(page, 'Evening');
      await openMenuOn(page, 'schemes');
      await removeScheme(page, 'Evening');
      assert.deepEqual(await texts(page, '#config-grid > *'), ['Nothing saved yet.']);
      assert.equal(await stored(page, keys.schemes), '[]');
      assert.equal(await page.locator('#set-name').textContent(), 'Evening');
      assert.equal((await liveBalls(page)).length, 1);
    });
  });

  test('when the store cannot be written the list shows what it holds and the page keeps working', async () => {
    const refuseSchemes = `(() => {
      const setItem = Storage.prototype.setItem;
      Storage.prototype.setItem = function (key, value) {
        if (key === 'metronome.configs.v1') throw new DOMException('full', 'QuotaExceededError');
        return setItem.call(this, key, value);
      };
    })()`;
    const storage = { [keys.schemes]: [{ name: 'Kept', presets: [], balls: [], savedAt: 5 }] };
    await withPage(rig.browser, rig.server.url, { storage, initScripts: [refuseSchemes] }, async (page) => {
      await openMenuOn(page, 'schemes');
      await save(page, 'Lost');
      assert.deepEqual(await listed(page), ['Kept']);
      assert.equal(await page.inputValue('#config-name'), '');
      await removeScheme(page, 'Kept');
      assert.deepEqual(await listed(page), ['Kept']);
      await openScheme(page, 'Kept');
      assert.equal(await page.locator('#set-name').textContent(), 'Kept');
    });
  });
  test("the Export… button wears the sheet's own button style, as Open file… beside it does", async () => {
    await withPage(rig.browser, rig.server.url, {}, async (page) => {
      await openMenuOn(page, 'schemes');
      const look = (id: string) =>
        page.$eval(`#${id}`, (el) => {
          const c = getComputedStyle(el);
          return [c.backgroundColor, c.borderColor, c.borderRadius, c.color, c.padding, c.fontSize];
        });
      const sheetStyle = await look('file-open');
      if (process.env.PENDALO_SHOTS)
        await page
          .locator('.config-save')
          .screenshot({ path: `${process.env.PENDALO_SHOTS}/schemes-buttons.png` });
      assert.equal(sheetStyle[0], 'rgba(0, 0, 0, 0)', 'the sheet draws its buttons on itself');
      assert.deepEqual(await look('export-open'), sheetStyle);

      // As drawn: a pixel inside each button, clear of its text, from a screenshot of the page.
      const inside = async (id: string) => {
        const box = (await page.locator(`#${id}`).boundingBox())!;
        const shot = await page.screenshot({
          clip: { x: box.x + 4, y: box.y + box.height / 2 - 1, width: 2, height: 2 },
        });
        return page.evaluate(async (data) => {
          const image = new Image();
          image.src = `data:image/png;base64,${data}`;
          await image.decode();
          const canvas = document.createElement('canvas');
          canvas.width = image.width;
          canvas.height = image.height;
          const g = canvas.getContext('2d')!;
          g.drawImage(image, 0, 0);
          return Array.from(g.getImageData(0, 0, 1, 1).data.slice(0, 3));
        }, shot.toString('base64'));
      };
      const drawn = await inside('export-open');
      const beside = await inside('file-open');
      // The sheet's backdrop shades a little from place to place.
      assert.ok(
        drawn.every((v, i) => Math.abs(v - beside[i]!) <= 6),
        `drawn as Open file… is: ${drawn} vs ${beside}`,
      );
    });
  });
});
