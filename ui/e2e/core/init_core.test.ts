import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import type { Browser } from 'playwright-core';
import { launchBrowser, openPage, serveDist } from '../harness/index.ts';

const WASM_PATH = '/assets/metronome_core_bg-BAXsXO6A.wasm';

// What the page can do with the loaded core: one schedule polled through the array protocol,
// and the loader asked a second time.
async function exerciseCore(page: import('playwright-core').Page) {
  return page.evaluate(async () => {
    const seam = (window as any).__pendalo;
    const ok = await seam.ready;
    if (!ok) return { ok };
    const first = await seam.core.initCore();
    const second = await seam.core.initCore();
    const schedule = new seam.core.WasmSchedule(120, 10, 3);
    const beats = schedule.beats_until(11.2);
    schedule.free();
    return { ok, same: first === second, beats };
  });
}

describe('initCore in the browser', () => {
  let browser: Browser;
  before(async () => {
    browser = await launchBrowser();
  });
  after(async () => {
    await browser.close();
  });

  test('streams the module served as application/wasm, once, from beside the script', async () => {
    const server = await serveDist();
    const opened = await openPage(browser, server.url);
    try {
      const result = await exerciseCore(opened.page);
      assert.deepEqual(result, { ok: true, same: true, beats: [10, 1, 10.5, 0, 11, 0] });
      assert.equal(server.requests.filter((p) => p === WASM_PATH).length, 1);
      assert.deepEqual(opened.errors, []);
    } finally {
      await opened.close();
      await server.close();
    }
  });

  test('falls back to the whole body when the module comes with another content type', async () => {
    const server = await serveDist({ [WASM_PATH]: { type: 'application/octet-stream' } });
    const opened = await openPage(browser, server.url);
    try {
      const result = await exerciseCore(opened.page);
      assert.equal(result.ok, true);
      assert.deepEqual(result.beats, [10, 1, 10.5, 0, 11, 0]);
      assert.deepEqual(opened.errors, []);
    } finally {
      await opened.close();
      await server.close();
    }
  });

  test('a module that cannot load ends in "WASM init failed" on the console', async () => {
    const server = await serveDist({ [WASM_PATH]: { type: 'application/wasm', body: 'not wasm' } });
    const opened = await openPage(browser, server.url);
    try {
      const ok = await opened.page.evaluate(() => (window as any).__pendalo.ready);
      assert.equal(ok, false);
      assert.ok(
        opened.errors.some((e) => e.includes('WASM init failed')),
        opened.errors.join('\n'),
      );
    } finally {
      await opened.close();
      await server.close();
    }
  });
});
