import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import type { Page } from 'playwright-core';
import {
  keys,
  liveBalls,
  menuShown,
  openMenuOn,
  sceneOf,
  storedJson,
  texts,
  typeInto,
  withPage,
  menuRig,
} from './menu_page.ts';

const DEFAULTS = [20, 40, 60, 80, 100, 120, 140, 160, 180, 200];
const field = (n: number) => `#tempo-grid .tempo-card >> nth=${n} >> input`;

function shownTempos(page: Page): Promise<number[]> {
  return page
    .locator('#tempo-grid .tempo-card input')
    .evaluateAll((els) => els.map((el) => Number((el as HTMLInputElement).value)));
}

/** What the stage holds now and what the store holds. */
async function held(page: Page): Promise<[number[], number[]]> {
  const live = await page.evaluate(() => (window as any).__pendalo.page.controls.getPresets());
  return [live, await storedJson(page, keys.presets)];
}

describe('the Tempos tab', () => {
  const rig = menuRig();

  test('a favourite is edited in place: clamped, shown at once, kept in its position and stored', async () => {
    await withPage(rig.browser, rig.server.url, {}, async (page) => {
      await openMenuOn(page, 'tempos');
      assert.deepEqual(await shownTempos(page), DEFAULTS);
      assert.deepEqual(await texts(page, '#tempo-grid .tempo-card >> nth=0 >> .unit'), ['BPM']);
      assert.equal(
        await page.locator('#tempo-grid button.remove >> nth=0').getAttribute('aria-label'),
        'Remove tempo',
      );
      await typeInto(page, field(0), '250');
      const edited = [250, ...DEFAULTS.slice(1)];
      assert.deepEqual(await shownTempos(page), edited);
      assert.deepEqual(await held(page), [edited, edited]);
      for (const [text, tempo] of [
        ['0', 1],
        ['301', 300],
        ['99.5', 100],
        ['', 1],
      ] as const) {
        await typeInto(page, field(1), text);
        assert.equal(await page.locator(field(1)).inputValue(), String(tempo), text);
        assert.equal((await held(page))[1][1], tempo, text);
      }
      // Read back sorted at the next start.
      await page.reload();
      await page.evaluate(() => (window as any).__pendalo.ready);
      await openMenuOn(page, 'tempos');
      assert.deepEqual(await shownTempos(page), [1, 60, 80, 100, 120, 140, 160, 180, 200, 250]);
    });
  });

  test('add appends 120 even when it is there; Reset brings the defaults back and stores them', async () => {
    await withPage(rig.browser, rig.server.url, { storage: { [keys.presets]: [300, 7] } }, async (page) => {
      await openMenuOn(page, 'tempos');
      await page.click('#preset-reset');
      assert.deepEqual(await shownTempos(page), DEFAULTS);
      assert.deepEqual(await held(page), [DEFAULTS, DEFAULTS]);
      await page.click('#tempo-add');
      await page.click('#tempo-add');
      assert.deepEqual(await shownTempos(page), [...DEFAULTS, 120, 120]);
      assert.deepEqual(await held(page), [
        [...DEFAULTS, 120, 120],
        [...DEFAULTS, 120, 120],
      ]);
    });
  });

  test('× removes its own entry; an empty list says so and is still empty after a restart', async () => {
    await withPage(
      rig.browser,
      rig.server.url,
      { storage: { [keys.presets]: [60, 90, 120] } },
      async (page) => {
        await openMenuOn(page, 'tempos');
        await page.click('#tempo-grid .tempo-card >> nth=1 >> button.remove');
        assert.deepEqual(await shownTempos(page), [60, 120]);
        assert.deepEqual(await held(page), [
          [60, 120],
          [60, 120],
        ]);
        await page.click('#tempo-grid button.remove >> nth=0');
        await page.click('#tempo-grid button.remove >> nth=0');
        assert.deepEqual(await texts(page, '#tempo-grid > *'), ['No tempos. Add one.']);
        assert.deepEqual(await held(page), [[], []]);
        await page.reload();
        await page.evaluate(() => (window as any).__pendalo.ready);
        await openMenuOn(page, 'tempos');
        assert.deepEqual(await texts(page, '#tempo-grid > *'), ['No tempos. Add one.']);
      },
    );
  });

  test('musical mode adds the classic scale, whose buttons give every ball the mark and keep the sheet open', async () => {
    const storage = {
      [keys.scene]: sceneOf({ bpm: 60, playing: true }, { bpm: 90 }),
      [keys.musical]: '1',
      [keys.presets]: [],
    };
    await withPage(rig.browser, rig.server.url, { storage }, async (page) => {
      await openMenuOn(page, 'tempos');
      const labels = await texts(page, '#tempo-grid .scale-btn');
      assert.equal(labels.length, 39);
      assert.deepEqual(
        [labels[0], labels[10], labels[26], labels[38]],
        ['40 · Largo', '60 · Larghetto', '120 · Allegretto', '208 · Prestissimo'],
      );
      assert.deepEqual(await texts(page, '#tempo-grid > .panel-hint'), [
        'Musical mode: the classic scale replaces favorite tempos',
      ]);
      // The scale follows the favourites, also after the list changes.
      assert.deepEqual(await texts(page, '#tempo-grid > .empty'), ['No tempos. Add one.']);
      await page.click('#tempo-add');
      const order = await page
        .locator('#tempo-grid > *')
        .evaluateAll((els) => els.slice(0, 3).map((el) => el.className));
      assert.deepEqual(order, ['card tempo-card', 'panel-hint', 'scale-btn']);

      await page.click('#tempo-grid .scale-btn:text-is("126 · Allegretto")');
      const balls = await liveBalls(page);
      assert.deepEqual(
        balls.map((b) => [b.bpm, b.sounding]),
        [
          [126, true],
          [126, false],
        ],
      );
      assert.deepEqual(
        (await storedJson(page, keys.scene)).map((e: any) => e.bpm),
        [126, 126],
      );
      assert.equal(await menuShown(page), true);
    });
  });
});
