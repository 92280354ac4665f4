import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import type { Page } from 'playwright-core';
import { keys, liveBalls, openMenuOn, sceneOf, stored, typeInto, withPage, menuRig } from './menu_page.ts';

// The page's performance clock stands still until the test moves it, so tap intervals are
// exactly what the test says, however busy the machine is.
const testClock = `(() => {
  let now = 1000;
  performance.now = () => now;
  window.__setClock = (t) => { now = t; };
})()`;

const musicalRows = ['#musical-options', '#accent-row', '#tap-row'];
const rowsShown = (page: Page) => Promise.all(musicalRows.map((s) => page.locator(s).isVisible()));

/** Taps at the given clock times; returns every tempo the sheet handed to the stage so far. */
async function tapAt(page: Page, times: number[]): Promise<number[]> {
  for (const t of times) {
    await page.evaluate((ms) => (window as any).__setClock(ms), t);
    await page.click('#tap-tempo');
  }
  return page.evaluate(() => (window as any).__tapped);
}

describe('the Settings tab', () => {
  const rig = menuRig();

  test('the check rows store their flag from a press anywhere on the row', async () => {
    await withPage(rig.browser, rig.server.url, {}, async (page) => {
      await openMenuOn(page, 'settings');
      assert.deepEqual(
        await Promise.all(['#show-tempo', '#haptics', '#musical-mode'].map((s) => page.isChecked(s))),
        [false, true, false],
      );
      await page.click('#show-tempo-label');
      await page.click('#haptics');
      assert.deepEqual(
        [await stored(page, 'metronome.showtempo.v1'), await stored(page, 'metronome.haptics.v1')],
        ['1', '0'],
      );
      assert.deepEqual(
        await page.evaluate(() => {
          const { controls } = (window as any).__pendalo.page;
          return [controls.getShowTempo(), controls.getHaptics()];
        }),
        [true, false],
      );
    });
  });

  test('beats per bar ignores text that is no number; numbers are clamped', async () => {
    await withPage(rig.browser, rig.server.url, { storage: { [keys.musical]: '1' } }, async (page) => {
      await openMenuOn(page, 'settings');
      const field = page.locator('#measure-input');
      // Typed key by key, as a player does: "-" or "e" alone leave the field's value empty.
      for (const [text, measure] of [
        ['7', '7'],
        ['-', '7'],
        ['e', '7'],
        ['1e', '7'],
        ['0', '1'],
        ['13', '12'],
        ['7', '7'],
      ]) {
        await field.click();
        await page.keyboard.press('Control+A');
        await page.keyboard.press('Delete');
        await field.pressSequentially(text!);
        await field.press('Tab');
        assert.equal(await stored(page, 'metronome.measure.v1'), measure, `typed "${text}"`);
      }
    });
  });

  test('musical mode shows its rows and the scale; beats per bar and accent are clamped, stored and kept while hidden', async () => {
    await withPage(rig.browser, rig.server.url, {}, async (page) => {
      await openMenuOn(page, 'settings');
      assert.deepEqual(await rowsShown(page), [false, false, false]);
      await page.click('#musical-label');
      assert.deepEqual(await rowsShown(page), [true, true, true]);
      assert.equal(await stored(page, keys.musical), '1');
      assert.equal(await page.locator('#tempo-grid .scale-btn').count(), 39);
      assert.deepEqual(
        [await page.inputValue('#measure-input'), await page.inputValue('#accent-select')],
        ['4', 'soft'],
      );

      for (const [text, measure] of [
        ['0', '1'],
        ['2.5', '3'],
        ['', '1'],
        ['13', '12'],
      ]) {
        await typeInto(page, '#measure-input', text!);
        assert.equal(await stored(page, 'metronome.measure.v1'), measure, text);
      }
      // The field keeps what was typed until the sheet is built again.
      assert.equal(await page.inputValue('#measure-input'), '13');
      await page.selectOption('#accent-select', 'ring');
      assert.equal(await stored(page, 'metronome.accent.v1'), 'ring');

      await page.click('#musical-mode');
      assert.deepEqual(await rowsShown(page), [false, false, false]);
      assert.equal(await page.locator('#tempo-grid .scale-btn').count(), 0);
      await page.click('#musical-mode');
      assert.deepEqual(
        [await page.inputValue('#measure-input'), await page.inputValue('#accent-select')],
        ['12', 'ring'],
      );
      await page.click('#menu-close');
      await openMenuOn(page, 'settings');
      assert.deepEqual(await rowsShown(page), [true, true, true]);
    });
  });

  test('tap tempo applies the mean interval from the third tap within 2.5 s, snapped in musical mode', async () => {
    const storage = { [keys.musical]: '1', [keys.scene]: sceneOf({ bpm: 60, playing: true }, { bpm: 90 }) };
    await withPage(rig.browser, rig.server.url, { storage, initScripts: [testClock] }, async (page) => {
      await page.evaluate(() => {
        const { controls } = (window as any).__pendalo.page;
        const apply = controls.onTapTempo;
        (window as any).__tapped = [];
        controls.onTapTempo = (tempo: number) => {
          (window as any).__tapped.push(tempo);
          apply(tempo);
        };
      });
      await openMenuOn(page, 'settings');
      assert.deepEqual(await tapAt(page, [10_000, 10_500]), []);
      assert.deepEqual(await tapAt(page, [11_000]), [120]);
      assert.deepEqual(
        (await liveBalls(page)).map((b) => [b.bpm, b.sounding]),
        [
          [120, true],
          [120, false],
        ],
      );
      // 500, 500 and 700 ms give 106, which musical mode snaps to 104 (the lower of two equally near marks).
      assert.deepEqual(await tapAt(page, [11_700]), [120, 106]);
      assert.deepEqual(
        (await liveBalls(page)).map((b) => b.bpm),
        [104, 104],
      );

      // Two taps, a 3 s pause, two more: the first two are forgotten.
      assert.deepEqual(await tapAt(page, [20_000, 20_500, 23_500, 24_000]), [120, 106]);
      // The taps survive closing the sheet: a third tap now measures.
      await page.click('#menu-close');
      await openMenuOn(page, 'settings');
      assert.deepEqual(await tapAt(page, [24_500]), [120, 106, 120]);
      // Faster than 300 per minute is ignored.
      assert.deepEqual(await tapAt(page, [40_000, 40_150, 40_300, 40_450]), [120, 106, 120]);
      assert.deepEqual(
        (await liveBalls(page)).map((b) => b.bpm),
        [120, 120],
      );
    });
  });
});
