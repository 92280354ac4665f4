import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import type { Page } from 'playwright-core';
import {
  keys,
  liveBalls,
  menuShown,
  activeTab,
  openMenuOn,
  storedJson,
  texts,
  withPage,
  menuRig,
} from './menu_page.ts';
import { SCHEME_FILE_MAX_BYTES } from '../../src/store/scheme_file.ts';
import { hangOwnSound } from '../harness/own_sound_wav.ts';

const evening = {
  name: 'Evening',
  presets: [60],
  balls: [
    { x: 0.3, length: 0.3, material: 2, bpm: 72, seq: 1 },
    { x: 0.6, length: 0.4, material: 4, bpm: 40, voicing: 3, seq: 2 },
  ],
  savedAt: 5,
  settings: { musical: true, measure: 3, accent: 'ring' },
};
const storedNames = async (page: Page) =>
  ((await storedJson(page, keys.schemes)) ?? []).map((s: any) => s.name);
/**
 * The status line once it says `expected`, or what it says after a while: a file is read
 * asynchronously, so the line changes some time after the picker closes.
 */
async function statusOnceSaid(page: Page, expected: string): Promise<string | null> {
  const line = page.locator('#file-status');
  await page
    .waitForFunction((text) => document.getElementById('file-status')?.textContent === text, expected, {
      timeout: 5000,
    })
    .catch(() => undefined);
  return line.textContent();
}

/** Chooses `contents` in the page's file picker after pressing "Open file…". */
async function openFile(page: Page, name: string, contents: string | Buffer): Promise<void> {
  const [chooser] = await Promise.all([page.waitForEvent('filechooser'), page.click('#file-open')]);
  await chooser.setFiles({ name, mimeType: 'application/x-pendalo', buffer: Buffer.from(contents) });
}

/**
 * Stands in for the desktop host's files channel: answers every request from `answers` (by op)
 * and records what the page asked.
 */
function fakeHost(answers: Record<string, unknown>): string {
  return `(() => {
    const answers = ${JSON.stringify(answers)};
    window.__asked = [];
    window.webkit = { messageHandlers: { pendaloFiles: { postMessage(message) {
      window.__asked.push(message);
      const answer = answers[message.op];
      return Promise.resolve(answer === undefined ? undefined : JSON.stringify(answer));
    } } } };
  })()`;
}

describe('scheme files', () => {
  const rig = menuRig();

  test('a saved scheme downloads as a file that opens again as a scheme of its own, played with its settings', async () => {
    await withPage(rig.browser, rig.server.url, { storage: { [keys.schemes]: [evening] } }, async (page) => {
      await openMenuOn(page, 'schemes');
      const [download] = await Promise.all([
        page.waitForEvent('download'),
        page.click('#config-grid button.file'),
      ]);
      assert.equal(download.suggestedFilename(), 'Evening.pendalo');
      const text = fs.readFileSync((await download.path())!, 'utf8');
      const file = JSON.parse(text);
      assert.deepEqual(file, {
        pendalo: 1,
        name: 'Evening',
        scene: evening.balls,
        settings: evening.settings,
      });
      assert.equal(await statusOnceSaid(page, 'Saved: Evening.pendalo'), 'Saved: Evening.pendalo');

      await openFile(page, 'Evening.pendalo', text);
      assert.equal(await menuShown(page), false);
      assert.equal(await page.locator('#set-name').textContent(), 'Evening (2)');
      assert.deepEqual(await storedNames(page), ['Evening (2)', 'Evening']);
      const balls = await liveBalls(page);
      assert.deepEqual(
        balls.map((b) => [b.bpm, b.material, b.voicing, b.sounding]),
        [
          [72, 2, 0, true],
          [40, 4, 3, true],
        ],
      );
      assert.deepEqual(
        await page.evaluate(() => {
          const { controls } = (window as any).__pendalo.page;
          return [controls.getMusical(), controls.getMeasure(), controls.getAccent()];
        }),
        [true, 3, 'ring'],
      );
    });
  });

  test('a scheme saved with an own sound brings it back when opened after the sound was deleted', async () => {
    const scene = [{ x: 0.5, length: 0.5, material: 2, bpm: 120, seq: 1, playing: true }];
    await withPage(rig.browser, rig.server.url, { storage: { [keys.scene]: scene } }, async (page) => {
      await openMenuOn(page, 'scene');
      await hangOwnSound(page);
      const [ball] = await storedJson(page, keys.scene);
      assert.match(ball.sound, /^[0-9a-z]+$/);
      // Kept as a scheme, and the page opened afresh: the sound is read back from the database.
      await page.evaluate(
        ([key, balls]) =>
          localStorage.setItem(key, JSON.stringify([{ name: 'Pipes', presets: [60], balls, savedAt: 5 }])),
        [keys.schemes, [ball]] as const,
      );
      await page.reload();
      await page.waitForFunction(() => (window as any).__pendalo !== undefined);
      assert.equal(await page.evaluate(() => (window as any).__pendalo.ready), true);

      await openMenuOn(page, 'schemes');
      const [download] = await Promise.all([
        page.waitForEvent('download'),
        page.click('#config-grid button.file'),
      ]);
      const text = fs.readFileSync((await download.path())!, 'utf8');
      const file = JSON.parse(text);
      assert.deepEqual(
        file.sounds.map((s: any) => [s.id, s.name, s.rate]),
        [[ball.sound, 'pipe', await page.evaluate(() => new AudioContext().sampleRate)]],
      );

      await page.click('#tab-scene');
      await page.click('button[aria-label="Delete pipe"]');
      await page.waitForFunction(() => document.querySelectorAll('#own-sounds .own-sound').length === 0);
      await page.click('#tab-schemes');
      await openFile(page, 'Pipes.pendalo', text);
      await page.waitForFunction(() => document.getElementById('set-name')?.textContent === 'Pipes (2)');
      const played = await page.evaluate(() =>
        [...(window as any).__pendalo.page.stage.engine.metronomes.values()].map((t: any) => t.material),
      );
      assert.deepEqual(played, [13], 'the ball strikes the sound the file brought back');
      const [opened] = (await storedJson(page, keys.schemes)).filter((s: any) => s.name === 'Pipes (2)');
      assert.deepEqual(
        opened.balls.map((b: any) => [b.material, b.sound]),
        [[2, ball.sound]],
      );
      await openMenuOn(page, 'scene');
      assert.equal(await page.locator('#own-sounds .own-sound input').inputValue(), 'pipe');
    });
  });

  test('files that cannot be used are refused with a message in the language shown, and nothing is stored', async () => {
    const cases: [string, string | Buffer, string][] = [
      [
        'newer.pendalo',
        '{"pendalo":2,"name":"x","scene":[]}',
        'This file comes from a newer Pendalo; update Pendalo to open it.',
      ],
      [
        'cut.pendalo',
        '{"pendalo":1,"name":"x","scene":[{"x":0.5,',
        'This file is damaged or is not a Pendalo file; nothing was opened.',
      ],
      [
        'big.pendalo',
        Buffer.alloc(SCHEME_FILE_MAX_BYTES + 1, 32),
        'This file is larger than 48 MB; nothing was opened.',
      ],
      ['other.pendalo', '{"name":"x","scene":[]}', 'This is not a Pendalo file; nothing was opened.'],
      [
        'hollow.pendalo',
        '{"pendalo":1,"name":"x","scene":[{"y":1}]}',
        'This file holds nothing Pendalo can play; nothing was opened.',
      ],
    ];
    await withPage(rig.browser, rig.server.url, {}, async (page) => {
      const scene = await storedJson(page, keys.scene);
      await openMenuOn(page, 'schemes');
      for (const [name, contents, message] of cases) {
        await openFile(page, name, contents);
        assert.equal(await statusOnceSaid(page, message), message, name);
      }
      assert.deepEqual(await storedNames(page), []);
      assert.deepEqual(await storedJson(page, keys.scene), scene);
      await page.click('#tab-settings');
      await page.selectOption('#lang-select', 'es');
      await page.click('#tab-schemes');
      await openFile(page, 'newer.pendalo', cases[0]![1]);
      const newer = 'Este archivo viene de un Pendalo más nuevo; actualice Pendalo para abrirlo.';
      assert.equal(await statusOnceSaid(page, newer), newer);
      assert.deepEqual(await texts(page, '#file-open'), ['Abrir archivo…']);
    });
  });

  test('inside the host, files handed in at start are taken and save failures are said', async () => {
    const good = JSON.stringify({ pendalo: 1, name: 'Handed', scene: [{ x: 0.5, length: 0.3, bpm: 90 }] });
    const host = fakeHost({
      pending: { files: [{ name: '/home/p/Handed.pendalo', text: good }] },
      save: { ok: false, error: 'full', detail: 'No space left on device' },
    });
    await withPage(rig.browser, rig.server.url, { initScripts: [host] }, async (page) => {
      await page.waitForFunction(() => document.querySelector('#set-name')?.textContent === 'Handed');
      assert.deepEqual(await storedNames(page), ['Handed']);
      assert.deepEqual(
        (await liveBalls(page)).map((b) => [b.bpm, b.sounding]),
        [[90, true]],
      );
      assert.equal(await menuShown(page), false);

      await openMenuOn(page, 'schemes');
      await page.click('#config-grid button.file');
      await page.waitForFunction(() => document.querySelector('#file-status')?.textContent !== '');
      assert.equal(
        await statusOnceSaid(page, 'The disk is full; the file was not saved.'),
        'The disk is full; the file was not saved.',
      );
      const asked = await page.evaluate(() => (window as any).__asked.map((m: any) => [m.op, m.name]));
      assert.deepEqual(asked, [
        ['pending', undefined],
        ['save', 'Handed.pendalo'],
      ]);
    });
  });

  test('inside the host, a broken file handed in opens the Schemes tab with its message and changes nothing', async () => {
    const host = fakeHost({ pending: { files: [{ name: '/tmp/x.pendalo', error: 'tooLarge' }] } });
    await withPage(rig.browser, rig.server.url, { initScripts: [host] }, async (page) => {
      await page.waitForFunction(() => document.querySelector('#file-status')?.textContent !== '');
      assert.deepEqual([await menuShown(page), await activeTab(page)], [true, 'schemes']);
      assert.equal(
        await statusOnceSaid(page, 'This file is larger than 48 MB; nothing was opened.'),
        'This file is larger than 48 MB; nothing was opened.',
      );
      assert.deepEqual(await storedNames(page), []);
    });
  });

  test('a pedal steps through the saved schemes with Page Down and Page Up, but not while typing a name', async () => {
    const scheme = (name: string, bpm: number, savedAt: number) => ({
      name,
      presets: [],
      balls: [{ x: 0.5, length: 0.3, material: 1, bpm, seq: 1 }],
      savedAt,
    });
    const storage = { [keys.schemes]: [scheme('A', 60, 3), scheme('B', 70, 2), scheme('C', 80, 1)] };
    await withPage(rig.browser, rig.server.url, { storage }, async (page) => {
      const label = () => page.locator('#set-name').textContent();
      const steps: [string, string, number][] = [
        ['PageDown', 'A', 60],
        ['PageDown', 'B', 70],
        ['PageUp', 'A', 60],
        ['PageUp', 'C', 80],
      ];
      for (const [key, name, bpm] of steps) {
        await page.keyboard.press(key);
        assert.equal(await label(), name, key);
        assert.deepEqual(
          (await liveBalls(page)).map((b) => [b.bpm, b.sounding]),
          [[bpm, true]],
        );
      }
      await openMenuOn(page, 'schemes');
      await page.focus('#config-name');
      await page.keyboard.press('PageDown');
      assert.equal(await label(), 'C');
      assert.equal(await menuShown(page), true);
    });
  });

  test('a routine file stores its schemes and is listed with its parts; saved again it holds them all', async () => {
    const verse = { name: 'Verse', scene: [{ x: 0.5, length: 0.3, material: 1, bpm: 96 }] };
    const chorus = { name: 'Chorus', scene: [{ x: 0.4, length: 0.2, material: 3, bpm: 120 }] };
    const routine = {
      name: 'Gig',
      parts: [
        { scheme: verse, bars: 8, tempo: 100 },
        { scheme: chorus, minutes: 2, tempo: 90 },
        { scheme: verse, tempo: 100 },
      ],
      loop: true,
    };
    await withPage(rig.browser, rig.server.url, {}, async (page) => {
      await openMenuOn(page, 'schemes');
      assert.equal(await page.locator('#routines-hint').isVisible(), false);
      await openFile(page, 'Gig.pendalo', JSON.stringify({ pendalo: 1, routine }));
      assert.equal(await statusOnceSaid(page, 'Opened: Gig'), 'Opened: Gig');
      assert.deepEqual((await storedNames(page)).sort(), ['Chorus', 'Verse']);
      assert.deepEqual(await texts(page, '#routine-grid .card-title'), ['Gig']);
      assert.deepEqual(await texts(page, '#routine-grid .card-meta'), ['3 parts']);
      assert.equal(await page.locator('#routines-hint').isVisible(), true);
      const [download] = await Promise.all([
        page.waitForEvent('download'),
        page.click('#routine-grid button.file'),
      ]);
      const saved = JSON.parse(fs.readFileSync((await download.path())!, 'utf8'));
      assert.deepEqual(saved, { pendalo: 1, routine });
    });
  });
});
