// The master's output never passes full scale, and a lone beat passes it unchanged: offline
// renders in headless Chromium through the limiter, and through the soft ceiling that stands in
// where audio worklets are missing.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { fileURLToPath } from 'node:url';
import type { Page } from 'playwright-core';
import { openTestPage, type TestPage } from '../harness/index.ts';
import type { LoneBeat } from './pages/level_cases.ts';

const ENTRY = fileURLToPath(new URL('./pages/level_page.ts', import.meta.url));
const CEILING = 10 ** (-0.3 / 20);
const dB = (x: number) => (20 * Math.log10(x)).toFixed(2);

describe('master output level', () => {
  let opened: TestPage;
  let page: Page;

  before(async () => {
    opened = await openTestPage('level', ENTRY, '__level');
    page = opened.page;
  });
  after(() => opened.close());

  for (const route of ['limiter', 'soft'] as const) {
    test(`through the ${route === 'limiter' ? 'limiter' : 'soft ceiling'}, loud cases and scenes of twelve peak at or under -0.3 dBFS`, async () => {
      const peaks = (await page.evaluate((r) => (window as any).__level.loudPeaks(r), route)) as Record<
        string,
        number
      >;
      const was = (await page.evaluate(() => (window as any).__level.loudPeaks('direct'))) as Record<
        string,
        number
      >;
      assert.ok(
        was['twelve Gongs, a Power chord each, on capped pitches']! > 4,
        'the loud cases are loud without it',
      );
      for (const [name, peak] of Object.entries(peaks))
        assert.ok(peak <= CEILING, `${name}: ${dB(peak)} dBFS (was ${dB(was[name]!)} dBFS)`);
    });

    test(`through the ${route === 'limiter' ? 'limiter' : 'soft ceiling'}, a lone beat of every material keeps its level and waveform`, async () => {
      const beats = (await page.evaluate((r) => (window as any).__level.loneBeats(r), route)) as LoneBeat[];
      assert.equal(beats.length, 12);
      for (const b of beats) {
        const what = `material ${b.material}`;
        assert.ok(b.before < 10 ** (-3 / 20) && b.before > 0.01, `${what}: peaks at ${dB(b.before)} dBFS`);
        assert.ok(Math.abs(b.levelDb) <= 0.2, `${what}: level moved ${b.levelDb.toFixed(3)} dB`);
        assert.ok(b.correlation >= 0.999, `${what}: correlation ${b.correlation}`);
      }
    });
  }
});
