import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import type { Page } from 'playwright-core';
import {
  keys,
  liveBalls,
  menuRig,
  menuShown,
  openMenuOn,
  storedJson,
  texts,
  typeInto,
  withPage,
} from './menu_page.ts';

const routinesKey = 'metronome.routines.v1';
const scheme = (name: string, bpm: number, savedAt: number) => ({
  name,
  presets: [],
  balls: [{ x: 0.5, length: 0.3, material: 1, bpm, seq: 1 }],
  savedAt,
});
const storage = { [keys.schemes]: [scheme('A', 60, 2), scheme('B', 80, 1)] };

const part = (n: number, control: string) => `#routine-editor [data-part="${n}"] ${control}`;
const stageState = (page: Page) =>
  page.evaluate(() => {
    const { stage } = (window as any).__pendalo.page;
    return { routine: stage.session.routine?.routine.name ?? null, paused: stage.paused };
  });

describe('routines in the Schemes tab', () => {
  const rig = menuRig();

  test('a routine is built from saved schemes, its parts set, reordered and removed, and stored on Save only', async () => {
    await withPage(rig.browser, rig.server.url, { storage }, async (page) => {
      await openMenuOn(page, 'schemes');
      await page.click('#routine-new');
      await page.fill('#routine-editor .routine-name', 'Gig');
      await page.click('#routine-editor .routine-add');
      await page.selectOption(part(0, '.part-scheme'), 'B');
      await typeInto(page, part(0, '.part-count'), '2');
      await page.click('#routine-editor .routine-add');
      await page.selectOption(part(1, '.part-kind'), 'open');
      assert.equal(await page.locator(part(1, '.part-count')).isVisible(), false);
      await typeInto(page, part(1, '.part-tempo'), '400');
      assert.equal(await page.inputValue(part(1, '.part-tempo')), '150');
      await typeInto(page, part(1, '.part-tempo'), '50');
      await page.click('#routine-editor .routine-add');
      await page.selectOption(part(2, '.part-kind'), 'minutes');
      await page.click(part(1, '.part-up'));
      // The moved part's button keeps the focus, in its new place.
      assert.equal(
        await page.evaluate(() => document.activeElement?.closest('[data-part]')?.getAttribute('data-part')),
        '0',
      );
      await page.click(part(2, '.part-remove'));
      await page.check('#routine-editor .routine-loop');
      assert.equal(await storedJson(page, routinesKey), null);
      await page.click('#routine-editor .routine-save');
      assert.deepEqual(await storedJson(page, routinesKey), [
        {
          name: 'Gig',
          parts: [
            { scheme: 'A', tempo: 50 },
            { scheme: 'B', bars: 2, tempo: 100 },
          ],
          loop: true,
        },
      ]);
      assert.deepEqual(await texts(page, '#routine-grid .card-title'), ['Gig']);
      assert.equal(await page.locator('#routine-editor').isVisible(), false);

      // Edited under a name another routine has, it takes a number rather than replace it.
      await page.click('#routine-new');
      await page.fill('#routine-editor .routine-name', 'Gig');
      await page.click('#routine-editor .routine-add');
      await page.click('#routine-editor .routine-save');
      assert.deepEqual(await texts(page, '#routine-grid .card-title'), ['Gig (2)', 'Gig']);

      // A part whose scheme is gone stays, shown as missing on its card and in the editor.
      await page.click('#config-grid .card:has(.card-title:text-is("B")) button.remove');
      assert.deepEqual(await texts(page, '#routine-grid .card-meta'), ['1 part', '2 parts · 1 missing']);
      await page.click('#routine-grid .card:has(.card-title:text-is("Gig")) .routine-edit');
      assert.equal(await page.locator(part(1, '.card-title')).textContent(), 'Part 2/2 · missing');
    });
  });

  test("Play on a routine's card starts its first part at its tempo share; Stop leaves it paused; in Spanish too", async () => {
    const routines = [
      {
        name: 'Gig',
        parts: [
          { scheme: 'A', tempo: 50 },
          { scheme: 'B', bars: 4 },
        ],
        loop: false,
      },
    ];
    await withPage(
      rig.browser,
      rig.server.url,
      { storage: { ...storage, [routinesKey]: routines, [keys.language]: 'es' } },
      async (page) => {
        await openMenuOn(page, 'schemes');
        assert.equal(await page.locator('#routine-new').textContent(), 'Nueva rutina');
        await page.click('#routine-grid .routine-play');
        assert.equal(await menuShown(page), false);
        assert.deepEqual(await stageState(page), { routine: 'Gig', paused: false });
        assert.deepEqual(
          (await liveBalls(page)).map((b) => [b.bpm, b.sounding]),
          [[30, true]],
        );
        await page.waitForFunction(() => document.getElementById('routine-readout')!.textContent !== '');
        assert.equal(await page.locator('#routine-readout').textContent(), 'A · 1/2 · Siguiente ▸');
        // The stored scheme keeps its own tempo.
        assert.equal((await storedJson(page, keys.schemes))[0].balls[0].bpm, 60);

        await openMenuOn(page, 'schemes');
        assert.equal(
          await page.locator('#routine-grid .routine-stop').getAttribute('aria-label'),
          'Parar la rutina',
        );
        await page.click('#routine-grid .routine-stop');
        assert.deepEqual(await stageState(page), { routine: null, paused: true });
        assert.equal(await page.locator('#routine-grid .routine-play').isVisible(), true);
        await page.waitForFunction(() => document.getElementById('routine-bar')!.hidden);
        assert.deepEqual(
          (await liveBalls(page)).map((b) => b.bpm),
          [30],
        );
      },
    );
  });
});
