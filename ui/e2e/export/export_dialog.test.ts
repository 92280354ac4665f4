// The menu's Export… box in a plain browser (no host): it renders in the page and downloads a
// WAV. A stored routine renders whole with the progress bar moving, and the file's onsets are
// the routine's schedule; Cancel stops a long render and downloads nothing. (The live stage's
// timing beside an export is a figure: bench/export/live_beside.ts.)
import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import type { Download, Page } from 'playwright-core';
import { firstOnset, onsets } from '../harness/signal.ts';
import { keys, openMenuOn, withPage, menuRig } from '../menu/menu_page.ts';

const SETTINGS = { musical: false, measure: 4, accent: 'soft' };
// One Organ ball at 120 bpm on the lowest tone.
const click = {
  name: 'Click',
  presets: [120],
  balls: [{ x: 0.5, length: 0.3, material: 5, bpm: 120, playing: true, seq: 1, tone: 0 }],
  savedAt: 1,
  settings: SETTINGS,
};
// Two bars at its tempo, then one bar at 150 %: 8 beats of 0.5 s, 4 of 1/3 s.
const routine = {
  name: 'Set',
  parts: [
    { scheme: 'Click', bars: 2, tempo: 100 },
    { scheme: 'Gone', bars: 5, tempo: 100 },
    { scheme: 'Click', bars: 1, tempo: 150 },
  ],
  loop: true,
};
const RATE = 48000;

/** The left channel of a 16-bit PCM WAV as the page writes it (a 44-byte header). */
function leftOf(path: string): { rate: number; bits: number; left: Float32Array } {
  const bytes = fs.readFileSync(path);
  assert.equal(bytes.toString('ascii', 0, 4), 'RIFF');
  const rate = bytes.readUInt32LE(24);
  const bits = bytes.readUInt16LE(34);
  const frames = bytes.readUInt32LE(40) / 4;
  const left = new Float32Array(frames);
  for (let k = 0; k < frames; k++) left[k] = bytes.readInt16LE(44 + 4 * k) / 32768;
  return { rate, bits, left };
}

/** Records the progress bar's value on every frame, from now on. */
function watchProgress(page: Page): Promise<void> {
  // A script text: the test's compiler would wrap a function's inner names in a helper the page lacks.
  return page.evaluate(`(() => {
    const seen = (window.__progress = []);
    const bar = document.getElementById('export-progress');
    (function look() {
      if (!bar.hidden && seen[seen.length - 1] !== bar.value) seen.push(bar.value);
      requestAnimationFrame(look);
    })();
  })()`);
}

async function choose(page: Page, what: string, amount: string | null, unit: string | null): Promise<void> {
  await page.click('#export-open');
  await page.selectOption('#export-what', what);
  if (amount !== null) await page.fill('#export-amount', amount);
  if (unit !== null) await page.selectOption('#export-unit', unit);
  await page.selectOption('#export-format', 'wav16');
  await page.selectOption('#export-rate', String(RATE));
}

describe('the Export… box in a browser', () => {
  const rig = menuRig();

  test('a stored routine renders whole, the bar moving, into a WAV whose onsets are its schedule', async () => {
    const storage = { [keys.schemes]: [click], 'metronome.routines.v1': [routine] };
    await withPage(rig.browser, rig.server.url, { storage }, async (page) => {
      await openMenuOn(page, 'schemes');
      await choose(page, 'routine:Set', null, null);
      const formats = await page.$$eval('#export-format option', (options) =>
        options.filter((o) => !(o as HTMLOptionElement).hidden).map((o) => (o as HTMLOptionElement).value),
      );
      assert.deepEqual(formats, ['wav16', 'wav24'], 'a rig.browser makes no FLAC');
      assert.equal(await page.inputValue('#export-unit'), 'whole');
      await watchProgress(page);
      const [download] = await Promise.all([page.waitForEvent('download'), page.click('#export-start')]);
      assert.equal(download.suggestedFilename(), 'Set.wav');
      const progress: number[] = await page.evaluate(() => (window as any).__progress);
      assert.ok(
        progress.some((v) => v > 0 && v < 1),
        `the bar shows a share between none and all: ${progress}`,
      );
      await page.waitForFunction(
        () => document.getElementById('export-status')?.textContent === 'Exported: Set.wav',
      );

      const { rate, bits, left } = leftOf((await download.path())!);
      assert.deepEqual([rate, bits], [RATE, 16]);
      const expected = [
        ...Array.from({ length: 8 }, (_, k) => k * 0.5),
        ...[0, 1, 2, 3].map((k) => 4 + k / 3),
      ].map((t) => Math.round(t * rate));
      assert.equal(left.length, Math.round((4 + 4 / 3) * rate));
      const threshold = 0.004 * (44100 / rate) ** 2;
      assert.ok(left[0] !== 0 && firstOnset(left, 2, 0.01 * rate, threshold) >= 0, 'beat 0 on frame 0');
      const found = [0, ...onsets(left, 0.01 * rate, left.length, threshold, 0.01 * rate)];
      assert.equal(found.length, expected.length, `onsets ${found}`);
      found.forEach((f, k) =>
        assert.ok(Math.abs(f - expected[k]!) <= 1, `beat ${k}: ${f} vs ${expected[k]}`),
      );
    });
  });

  test('a scheme saved with the box open is offered at once, and each choice exports itself', async () => {
    // On the stage: the Organ ball at 150 bpm, to be saved as "Fast" beside the stored "Click".
    const fast = [{ ...click.balls[0], bpm: 150 }];
    const storage = { [keys.scene]: fast, [keys.schemes]: [click] };
    await withPage(rig.browser, rig.server.url, { storage }, async (page) => {
      const offered = () =>
        page.$$eval('#export-what option', (options) => options.map((o) => o.textContent));
      const shownChoice = () =>
        page.$eval('#export-what', (el) => (el as HTMLSelectElement).selectedOptions[0]?.textContent);
      await openMenuOn(page, 'schemes');
      await page.click('#export-open');
      await page.selectOption('#export-what', { label: 'Scheme: Click' });
      await page.fill('#config-name', 'Fast');
      await page.click('#config-save');
      // The new scheme is stored first; the choice made before stays the scheme it named.
      assert.deepEqual(await offered(), ['Current scene', 'Scheme: Fast', 'Scheme: Click']);
      assert.equal(await shownChoice(), 'Scheme: Click');

      for (const [name, beat] of [
        ['Click', 0.5],
        ['Fast', 0.4],
      ] as const) {
        await page.selectOption('#export-what', { label: `Scheme: ${name}` });
        await page.fill('#export-amount', '2');
        await page.selectOption('#export-unit', 'seconds');
        await page.selectOption('#export-format', 'wav16');
        await page.selectOption('#export-rate', String(RATE));
        const [download] = await Promise.all([page.waitForEvent('download'), page.click('#export-start')]);
        assert.equal(download.suggestedFilename(), `${name}.wav`);
        await page.waitForFunction(
          (text) => document.getElementById('export-status')?.textContent === text,
          `Exported: ${name}.wav`,
        );
        const { rate, left } = leftOf((await download.path())!);
        const threshold = 0.004 * (44100 / rate) ** 2;
        const found = [0, ...onsets(left, 0.01 * rate, left.length, threshold, 0.01 * rate)];
        const expected = Array.from({ length: Math.ceil(2 / beat) }, (_, k) => Math.round(k * beat * rate));
        assert.deepEqual(
          found.map((f, k) => Math.abs(f - expected[k]!) <= 1),
          expected.map(() => true),
          `${name}: onsets ${found}, expected ${expected}`,
        );
      }
    });
  });

  test('a failure while the track is planned is said on the status line', async () => {
    const storage = { [keys.scene]: click.balls };
    await withPage(rig.browser, rig.server.url, { storage }, async (page) => {
      await openMenuOn(page, 'schemes');
      await choose(page, 'scene', '2', 'seconds');
      await page.evaluate(() => {
        (window as any).OfflineAudioContext = function () {
          throw new Error('no offline audio here');
        };
      });
      await page.click('#export-start');
      await page.waitForFunction(
        () =>
          document.getElementById('export-status')?.textContent === 'Export failed: no offline audio here',
        undefined,
        { timeout: 5000 },
      );
      assert.equal(await page.locator('#export-start').isEnabled(), true);
      assert.equal(await page.locator('#export-progress').isHidden(), true);
    });
  });

  test('a scheme removed elsewhere after the box was drawn is not exported, and the box says so', async () => {
    const storage = { [keys.schemes]: [click] };
    await withPage(rig.browser, rig.server.url, { storage }, async (page) => {
      const downloads: Download[] = [];
      page.on('download', (d) => downloads.push(d));
      await openMenuOn(page, 'schemes');
      await choose(page, 'scheme:Click', '2', 'seconds');
      // Another window of the page empties the store.
      await page.evaluate((key) => localStorage.setItem(key, '[]'), keys.schemes);
      await page.click('#export-start');
      assert.equal(
        await page.textContent('#export-status'),
        'What was chosen is no longer stored; no file was made.',
      );
      assert.deepEqual(
        await page.$$eval('#export-what option', (options) => options.map((o) => o.textContent)),
        ['Current scene'],
      );
      await page.waitForTimeout(500);
      assert.equal(downloads.length, 0);
    });
  });

  test('a WAV past 4 GiB is refused before anything renders, with the limit and the length', async () => {
    const storage = { [keys.scene]: click.balls };
    await withPage(rig.browser, rig.server.url, { storage }, async (page) => {
      const downloads: Download[] = [];
      page.on('download', (d) => downloads.push(d));
      await openMenuOn(page, 'schemes');
      // Three hours at 96 kHz, 24 bit, stereo: 6.2 GB of samples.
      await choose(page, 'scene', '10800', 'seconds');
      await page.selectOption('#export-format', 'wav24');
      await page.selectOption('#export-rate', '96000');
      await watchProgress(page);
      await page.click('#export-start');
      await page.waitForFunction(() => document.getElementById('export-status')?.textContent !== '');
      assert.equal(
        await page.textContent('#export-status'),
        'Too long for a WAV file (at most 4 GiB); at this sample rate and bit depth it holds at most ' +
          '2:04:16, and this track lasts 3:00:00. Choose a shorter length, a lower rate or 16 bit; no file was made.',
      );
      const progress: number[] = await page.evaluate(() => (window as any).__progress);
      assert.ok(
        progress.every((v) => v === 0),
        `nothing rendered: ${progress}`,
      );
      assert.equal(await page.locator('#export-start').isEnabled(), true);
      assert.equal(downloads.length, 0);
    });
  });

  test('Cancel stops a long render, says so, and downloads nothing', async () => {
    const storage = { [keys.scene]: click.balls, [keys.schemes]: [click] };
    await withPage(rig.browser, rig.server.url, { storage }, async (page) => {
      const downloads: Download[] = [];
      page.on('download', (d) => downloads.push(d));
      await openMenuOn(page, 'schemes');
      await choose(page, 'scene', '600', 'seconds');
      await page.click('#export-start');
      await page.waitForFunction(
        () => (document.getElementById('export-progress') as HTMLProgressElement).value > 0,
        undefined,
        { timeout: 60_000 },
      );
      await page.click('#export-cancel');
      await page.waitForFunction(
        () => document.getElementById('export-status')?.textContent === 'Export cancelled; no file was made.',
      );
      assert.equal(await page.locator('#export-cancel').isHidden(), true);
      assert.equal(await page.locator('#export-start').isEnabled(), true);
      await page.waitForTimeout(500);
      assert.equal(downloads.length, 0);
    });
  });
});
