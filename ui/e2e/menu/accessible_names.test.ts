// What a screen reader finds: names from the browser's own accessibility tree for every button
// and for the stage, in both languages, and the key list under Settings.

import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import type { Page } from 'playwright-core';
import { keys, openMenuOn, sceneOf, texts, withPage, menuRig } from './menu_page.ts';

interface AxNode {
  ignored: boolean;
  role?: { value: string };
  name?: { value: string };
  description?: { value: string };
}

/** Every node the accessibility tree exposes with the given role: [name, description]. */
async function axNodes(page: Page, role: string): Promise<[string, string][]> {
  const cdp = await page.context().newCDPSession(page);
  try {
    const { nodes } = (await cdp.send('Accessibility.getFullAXTree')) as { nodes: AxNode[] };
    return nodes
      .filter((n) => !n.ignored && n.role?.value === role)
      .map((n) => [n.name?.value ?? '', n.description?.value ?? '']);
  } finally {
    await cdp.detach();
  }
}

const names = async (page: Page, role: string) => (await axNodes(page, role)).map(([name]) => name);

describe('names for assistive technology', () => {
  const rig = menuRig();

  const storage = {
    [keys.scene]: sceneOf({ bpm: 120, note: 14, playing: true }, { bpm: 60 }),
    [keys.presets]: [60, 120],
    [keys.schemes]: [{ name: 'Practice', presets: [60], balls: sceneOf({ bpm: 60 }), savedAt: 5 }],
  };
  const cases = [
    {
      language: 'en',
      stage: ['Pendulum stage', 'Up to twelve pendulums hang from the top edge.'],
      corner: ['Sets', 'Menu', 'Instruments'],
      ball: 'Ball 1, 120 BPM, A4, Bell, swinging',
      ballKeys: 'Left and right arrows change the tempo',
      sheet: ['Close', 'Remove tempo', 'Remove scheme'],
      keyRow: ['M', 'Mute or unmute'],
      ballRow: ['Delete, Backspace', 'Remove the ball'],
    },
    {
      language: 'es',
      stage: ['Escenario de péndulos', 'Hasta doce péndulos cuelgan del borde superior.'],
      corner: ['Conjuntos', 'Menú', 'Instrumentos'],
      ball: 'Bola 1, 120 BPM, La4, Campana, oscilando',
      ballKeys: 'Las flechas izquierda y derecha cambian el tempo',
      sheet: ['Cerrar', 'Quitar tempo', 'Borrar esquema'],
      keyRow: ['M', 'Silenciar o activar el sonido'],
      ballRow: ['Supr, Retroceso', 'Quitar la bola'],
    },
  ] as const;

  for (const c of cases) {
    test(`the stage, every button and the key list are named in ${c.language}`, async () => {
      await withPage(
        rig.browser,
        rig.server.url,
        { storage: { ...storage, [keys.language]: c.language } },
        async (page) => {
          // A reader picks its voice from the page's language, set from the stored choice.
          assert.equal(await page.getAttribute('html', 'lang'), c.language);
          const [stage] = await axNodes(page, 'image');
          assert.equal(stage![0], c.stage[0]);
          assert.ok(stage![1].startsWith(c.stage[1]), stage![1]);
          const ball = (await axNodes(page, 'button')).find(([name]) => name === c.ball);
          assert.ok(ball?.[1].startsWith(c.ballKeys), String(ball));
          let buttons = await names(page, 'button');
          for (const name of [...c.corner, c.ball])
            assert.ok(buttons.includes(name), `${name} in ${buttons}`);
          assert.deepEqual(
            buttons.filter((n) => n.trim() === ''),
            [],
          );

          await openMenuOn(page, 'tempos');
          await page.click('#tab-schemes');
          buttons = [...buttons, ...(await names(page, 'button'))];
          await page.click('#tab-tempos');
          buttons = [...buttons, ...(await names(page, 'button'))];
          for (const name of c.sheet) assert.ok(buttons.includes(name), `${name} in ${buttons}`);
          assert.deepEqual(
            buttons.filter((n) => n.trim() === ''),
            [],
          );

          await page.click('#tab-settings');
          const rows = await page
            .locator('#keys-list .key-row')
            .evaluateAll((els) =>
              els.map((el) => [el.querySelector('dt')!.textContent, el.querySelector('dd')!.textContent]),
            );
          assert.deepEqual(rows.length, 19);
          assert.ok(
            rows.some((r) => r[0] === c.keyRow[0] && r[1] === c.keyRow[1]),
            JSON.stringify(rows),
          );
          assert.ok(
            rows.some((r) => r[0] === c.ballRow[0] && r[1] === c.ballRow[1]),
            JSON.stringify(rows),
          );
        },
      );
    });
  }

  test('the key list and every name follow a language switch at once', async () => {
    await withPage(rig.browser, rig.server.url, { storage }, async (page) => {
      await openMenuOn(page, 'settings');
      assert.deepEqual(await texts(page, '#keys-title'), ['Keys']);
      await page.selectOption('#lang-select', 'es');
      assert.deepEqual(await texts(page, '#keys-title'), ['Teclas']);
      assert.equal(await page.getAttribute('html', 'lang'), 'es');
      assert.deepEqual(await texts(page, '#keys-list .key-group'), [
        'En cualquier parte',
        'Con una bola seleccionada',
      ]);
      assert.equal(await page.getAttribute('#menu-close', 'aria-label'), 'Cerrar');
      assert.equal(await page.getAttribute('#menu-toggle', 'aria-label'), 'Menú');
      assert.equal(await page.getAttribute('#voicing-btn', 'aria-label'), 'Acorde de las bolas nuevas: Nota');
      await page.waitForFunction(() =>
        document.querySelector('.ball-stop')?.getAttribute('aria-label')?.startsWith('Bola 1,'),
      );
    });
  });

  test('Esc closes the sheet from any of its controls and gives the focus back to what opened it', async () => {
    await withPage(rig.browser, rig.server.url, { storage }, async (page) => {
      await page.keyboard.press('Tab');
      const ball = await page.evaluate(() => document.activeElement!.getAttribute('aria-label'));
      // Open from a ball stop, as a reader's own shortcut would, then go into a choice.
      await page.evaluate(() => document.getElementById('menu-toggle')!.click());
      await page.locator('#scene-grid select >> nth=0').focus();
      await page.keyboard.press('Escape');
      assert.equal(await page.locator('#menu').isVisible(), false);
      assert.equal(await page.evaluate(() => document.activeElement!.getAttribute('aria-label')), ball);
    });
  });
});
