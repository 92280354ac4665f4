import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { DIST_DIR, serveDist } from '../harness/index.ts';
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

describe('the menu sheet', () => {
  const rig = menuRig();

  test("opens on the toggle's tab and closes by its button, a press beside it and the menu toggle", async () => {
    await withPage(rig.browser, rig.server.url, {}, async (page) => {
      assert.equal(await menuShown(page), false);
      await page.click('#menu-toggle');
      assert.deepEqual([await menuShown(page), await activeTab(page)], [true, 'scene']);
      assert.deepEqual(await page.locator('#menu .panel:visible').getAttribute('data-panel'), 'scene');
      // The page behind is blurred as content: a web view that composites nothing draws no
      // backdrop filter.
      const filters = () =>
        page.evaluate(() =>
          ['stage', 'dock', 'controls', 'menu'].map(
            (id) => getComputedStyle(document.getElementById(id)!).filter,
          ),
        );
      assert.deepEqual(await filters(), ['blur(6px)', 'blur(6px)', 'blur(6px)', 'none']);
      await page.click('#tab-schemes');
      await page.click('#menu-close');
      assert.equal(await menuShown(page), false);
      assert.deepEqual(await filters(), ['none', 'none', 'none', 'none']);

      // The sheet never remembers its tab.
      await page.click('#sets-toggle');
      assert.deepEqual([await menuShown(page), await activeTab(page)], [true, 'sets']);
      // Presses inside the sheet, on a card or on its empty area, keep it open.
      await page.click('#sets-grid .card >> nth=0', { position: { x: 10, y: 10 } });
      await page.mouse.click(640, 780);
      assert.equal(await menuShown(page), true);
      // The corner toggles lie under the overlay; the keyboard still reaches them.
      await page.click('#tab-tempos');
      await page.locator('#sets-toggle').focus();
      await page.keyboard.press('Enter');
      assert.deepEqual([await menuShown(page), await activeTab(page)], [true, 'sets']);
      await page.locator('#menu-toggle').focus();
      await page.keyboard.press('Enter');
      assert.equal(await menuShown(page), false);

      // The dimmed strip beside the 1100 px sheet closes it on the press itself.
      await page.click('#menu-toggle');
      await page.mouse.move(30, 400);
      await page.mouse.down();
      assert.equal(await menuShown(page), false);
      await page.mouse.up();
      // That press did not reach the stage: no ball was made under it.
      assert.equal((await liveBalls(page)).length, 1);
    });
  });

  test('on a narrow window the sheet fills the width and the tabs scroll sideways', async () => {
    await withPage(rig.browser, rig.server.url, { viewport: { width: 360, height: 640 } }, async (page) => {
      await page.click('#menu-toggle');
      const box = await page.locator('#menu .sheet').boundingBox();
      assert.deepEqual([box!.x, box!.width, box!.height], [0, 360, 640]);
      const bar = await page.locator('#menu .tabs').evaluate((el) => [el.scrollWidth, el.clientWidth]);
      assert.ok(bar[0]! > bar[1]!, `tab bar ${bar}`);
      await page.click('#tab-settings');
      assert.equal(await activeTab(page), 'settings');
      assert.ok(await page.locator('#lang-select').isVisible());
    });
  });

  test('the Sets tab lists the fifteen sets; opening one fills the stage and closes the sheet', async () => {
    await withPage(rig.browser, rig.server.url, {}, async (page) => {
      await page.click('#sets-toggle');
      const titles = await texts(page, '#sets-grid .card-title');
      assert.equal(titles.length, 15);
      assert.deepEqual(
        [titles[0], titles[11], titles[12], titles[14]],
        ['Metronome 60', 'Twinkle Twinkle', 'Pendulum wave (8)', '7/8 (2+2+3)'],
      );
      const metas = await texts(page, '#sets-grid .card-meta');
      assert.deepEqual([metas[0], metas[6], metas[11]], ['1 balls', '5 balls', '7 balls']);
      assert.deepEqual(await texts(page, '#sets-grid .card >> nth=0 >> button'), ['Open']);

      await page.click('#sets-grid .card:has-text("Twinkle Twinkle") button.open');
      assert.equal(await menuShown(page), false);
      const balls = await liveBalls(page);
      assert.equal(balls.length, 7);
      assert.ok(balls.every((b) => b.sounding && b.bpm === 34.29));
      assert.equal(await page.locator('#set-name').textContent(), 'Twinkle Twinkle');
    });
  });

  test("switching to Spanish keeps the tab, changes the sheet and the stage at once; a set's label follows, a scheme's does not", async () => {
    const storage = {
      [keys.scene]: sceneOf({ bpm: 60 }),
      [keys.currentSet]: { type: 'builtin', id: 'metro60' },
      [keys.schemes]: [{ name: 'Evening', presets: [60], balls: sceneOf({ bpm: 90 }), savedAt: 1 }],
    };
    await withPage(rig.browser, rig.server.url, { storage }, async (page) => {
      assert.equal(await page.locator('#set-name').textContent(), 'Metronome 60');
      await openMenuOn(page, 'settings');
      await page.selectOption('#lang-select', 'es');
      assert.equal(await activeTab(page), 'settings');
      assert.equal(await menuShown(page), true);
      assert.equal(await stored(page, keys.language), 'es');
      assert.deepEqual(await texts(page, '#menu .tab'), [
        'Escena',
        'Tempos',
        'Conjuntos',
        'Esquemas',
        'Ajustes',
        'Precisión',
        'Diario',
      ]);
      assert.deepEqual(
        await Promise.all(
          ['#show-tempo-label', '#lang-label', '#credits-title', '#tap-tempo'].map((s) =>
            page.locator(s).textContent(),
          ),
        ),
        ['Mostrar siempre tempo y tono', 'Idioma', 'Créditos', 'Pulsar tempo'],
      );
      assert.match(
        (await page.locator('#credits-body').textContent())!,
        /^Pendalo: un instrumento metrónomo.* Sonidos /,
      );
      assert.equal(await page.locator('#config-name').getAttribute('placeholder'), 'nombre del esquema');
      assert.deepEqual(await texts(page, '#menu-title'), ['PE:NDALO']);
      // The stage's own texts and the set's label change with it.
      assert.equal(await page.locator('#mute-btn').textContent(), 'Silencio');
      assert.equal(await page.locator('#set-name').textContent(), 'Metrónomo 60');
      // The other tabs were rebuilt in Spanish too.
      await page.click('#tab-scene');
      assert.deepEqual(await texts(page, '#scene-grid .field-label'), [
        'Tempo',
        'Tono',
        'Instrumento',
        'Acorde',
        'Entrada',
        'Subdivisión',
        'Acentos',
      ]);
      assert.equal(await page.locator('#scene-grid .card-title').textContent(), 'Bola 1');

      await page.click('#tab-schemes');
      await page.click('#config-grid .card:has-text("Evening") button.open');
      assert.equal(await page.locator('#set-name').textContent(), 'Evening');
      await openMenuOn(page, 'settings');
      assert.equal(await page.locator('#lang-select').inputValue(), 'es');
      await page.selectOption('#lang-select', 'en');
      assert.equal(await page.locator('#set-name').textContent(), 'Evening');
      assert.equal(await page.locator('#tab-settings').textContent(), 'Settings');
    });
  });

  test('a stored Spanish language shows the sheet in Spanish from its first opening', async () => {
    await withPage(
      rig.browser,
      rig.server.url,
      { storage: { [keys.language]: 'es', [keys.scene]: [] } },
      async (page) => {
        await page.click('#menu-toggle');
        assert.deepEqual(await texts(page, '#scene-grid .empty'), ['Nada guardado todavía.']);
        assert.equal(await page.locator('#scene-clear').textContent(), 'Limpiar escena');
        assert.equal(await page.locator('#lang-select').inputValue(), 'es');
      },
    );
  });

  test('a sheet missing some of its elements still opens and its other controls work', async () => {
    const page = readFileSync(join(DIST_DIR, 'index.html'), 'utf8')
      .replace('<div id="tempo-grid" class="grid"></div>', '')
      .replace(/<select id="lang-select"[^>]*>[\s\S]*?<\/select>/, '')
      .replace(/<button id="menu-close"[^>]*>[^<]*<\/button>/, '');
    const damaged = await serveDist({ '/': { type: 'text/html', body: page } });
    try {
      await withPage(rig.browser, damaged.url, {}, async (p) => {
        assert.deepEqual(
          await Promise.all(['#lang-select', '#tempo-grid', '#menu-close'].map((s) => p.locator(s).count())),
          [0, 0, 0],
        );
        await openMenuOn(p, 'tempos');
        await p.click('#tempo-add');
        assert.equal((await storedJson(p, keys.presets)).length, 11);
        await p.click('#tab-settings');
        await p.click('#musical-mode');
        assert.equal(await stored(p, keys.musical), '1');
        assert.equal(await p.locator('#tap-row').isVisible(), true);
      });
    } finally {
      await damaged.close();
    }
  });
});
