// What assistive tools meet in the sheet and beside the stage: fields named by their labels
// with their values read as values, the picker as one named group whose button says whether it
// is open, and choices made the way the desktop's accessibility interface makes them (the option
// selected directly, no event at all) acting exactly as choices made by hand.

import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import type { Page } from 'playwright-core';
import { keys, liveBalls, openMenuOn, sceneOf, stored, withPage, menuRig } from './menu_page.ts';

interface AxNode {
  ignored: boolean;
  role?: { value: string };
  name?: { value: string };
  value?: { value: string | number };
  properties?: { name: string; value: { value: unknown } }[];
}

/** Every exposed node with one of the roles: [role, name, value, expanded]. */
async function axNodes(page: Page, roles: string[]): Promise<[string, string, string, unknown][]> {
  const cdp = await page.context().newCDPSession(page);
  try {
    const { nodes } = (await cdp.send('Accessibility.getFullAXTree')) as { nodes: AxNode[] };
    return nodes
      .filter((n) => !n.ignored && roles.includes(n.role?.value ?? ''))
      .map((n) => [
        n.role!.value,
        n.name?.value ?? '',
        String(n.value?.value ?? ''),
        n.properties?.find((p) => p.name === 'expanded')?.value.value,
      ]);
  } finally {
    await cdp.detach();
  }
}

/** Selects an option as the accessibility interface does: directly, with no event. */
function chooseQuietly(page: Page, selector: string, value: string): Promise<void> {
  return page.locator(selector).evaluate((el, v) => {
    const list = el as HTMLSelectElement;
    for (const option of list.options) option.selected = option.value === v;
  }, value);
}

describe('assistive tools', () => {
  const rig = menuRig();

  test('every field is named by its label alone and read with its value', async () => {
    const storage = { [keys.scene]: sceneOf({ bpm: 96, note: 14 }) };
    await withPage(rig.browser, rig.server.url, { storage }, async (page) => {
      await openMenuOn(page, 'scene');
      const fields = await axNodes(page, ['spinbutton', 'combobox']);
      assert.deepEqual(
        fields.map(([role, name, value]) => [role, name, value]),
        [
          ['spinbutton', 'Tempo', '96'],
          ['combobox', 'Tone', 'A4'],
          ['combobox', 'Instrument', 'Bell'],
          ['combobox', 'Chord', 'Single'],
          ['spinbutton', 'Entry', '0'],
          ['combobox', 'Subdivision', 'None'],
        ],
      );
      await page.click('#tab-settings');
      const [language] = (await axNodes(page, ['combobox'])).filter(([, name]) => name.startsWith('Lang'));
      assert.deepEqual(language!.slice(1, 3), ['Language', 'English']);
    });
  });

  test('the picker is a named group and its button says whether it is open', async () => {
    await withPage(rig.browser, rig.server.url, { storage: { [keys.language]: 'es' } }, async (page) => {
      const groupNamed = async () =>
        (await axNodes(page, ['group'])).filter(([, name]) => name === 'Instrumentos').length;
      const toggle = async () =>
        (await axNodes(page, ['button'])).find(([, name]) => name === 'Instrumentos')?.[3];
      const open = await page.locator('#materials-menu').isVisible();
      assert.equal(await toggle(), open);
      assert.equal(await groupNamed(), open ? 1 : 0);
      await page.click('#materials-toggle');
      assert.equal(await toggle(), !open);
      assert.equal(await groupNamed(), open ? 0 : 1);
      assert.equal(await page.getAttribute('#materials-toggle', 'aria-controls'), 'materials-menu');
    });
  });

  test('a choice made without any event acts as one made by hand: language and Scene card', async () => {
    const storage = { [keys.scene]: sceneOf({ bpm: 96 }) };
    await withPage(rig.browser, rig.server.url, { storage }, async (page) => {
      await openMenuOn(page, 'scene');
      await chooseQuietly(page, '#scene-grid select >> nth=1', '4');
      await page.waitForFunction(() => (window as any).__pendalo.page.stage.scene[0].material === 4);
      assert.equal((await liveBalls(page))[0]!.material, 4);

      await page.click('#tab-settings');
      await chooseQuietly(page, '#lang-select', 'es');
      await page.waitForFunction(() => document.documentElement.lang === 'es');
      assert.equal(await stored(page, keys.language), 'es');
      assert.equal(await page.textContent('#tab-settings'), 'Ajustes');
      assert.equal(await page.getAttribute('#menu-toggle', 'aria-label'), 'Menú');
      // The page's own rebuild that followed is no second choice.
      assert.equal(await page.inputValue('#lang-select'), 'es');
    });
  });
});
