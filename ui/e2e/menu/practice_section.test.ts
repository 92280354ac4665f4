import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { openMenuOn, storedJson, typeInto, withPage, menuRig } from './menu_page.ts';

describe('the Practice section of Settings', () => {
  const rig = menuRig();

  test('what the section shows is what is stored, clamped, and read back at the next start', async () => {
    await withPage(rig.browser, rig.server.url, {}, async (page) => {
      await openMenuOn(page, 'settings');
      assert.equal(await page.isVisible('#trainer-options'), false);
      await page.selectOption('#count-in-select', '2');
      await page.click('#trainer-label');
      assert.equal(await page.isVisible('#trainer-options'), true);
      await typeInto(page, '#trainer-step', '50');
      await typeInto(page, '#trainer-target', '96');
      await page.selectOption('#trainer-unit', 'seconds');
      await page.click('#gap-label');
      await typeInto(page, '#gap-mute', '3');
      await typeInto(page, '#timer-minutes', '999');
      assert.deepEqual(await storedJson(page, 'metronome.practice.v1'), {
        countIn: 2,
        trainer: { on: true, step: 20, every: 4, unit: 'seconds', target: 96 },
        gap: { on: true, play: 1, mute: 3, random: 0 },
        timer: { minutes: 180 },
      });
      await page.reload();
      await page.waitForFunction(() => (window as any).__pendalo?.ready);
      await openMenuOn(page, 'settings');
      const shown = await page.evaluate(() =>
        ['count-in-select', 'trainer-step', 'trainer-unit', 'timer-minutes'].map(
          (id) => (document.getElementById(id) as HTMLInputElement).value,
        ),
      );
      assert.deepEqual(shown, ['2', '20', 'seconds', '180']);
      assert.equal(await page.isChecked('#gap-on'), true);
    });
  });

  test('the section speaks Spanish with the rest of the sheet', async () => {
    await withPage(rig.browser, rig.server.url, { storage: { 'metronome.lang.v1': 'es' } }, async (page) => {
      await openMenuOn(page, 'settings');
      const texts = await page.evaluate(() =>
        ['practice-title', 'count-in-label', 'trainer-label', 'gap-label'].map(
          (id) => document.getElementById(id)!.textContent,
        ),
      );
      assert.deepEqual(texts, ['Práctica', 'Cuenta previa', 'Entrenador de tempo', 'Silencios']);
    });
  });
});
