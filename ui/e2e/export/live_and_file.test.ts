// Each source of the table played live by the real page (what its engine hands to the audio
// clock) and exported (the strikes the file is mixed from): the same strikes, each within a
// sample once both are aligned on their first, with the same notes, and a routine as long
// live as in the file.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { fileURLToPath } from 'node:url';
import type { Browser } from 'playwright-core';
import { launchBrowser, openTestPage, serveDist, type DistServer, type TestPage } from '../harness/index.ts';
import { compareRow } from './live_and_file/compare.ts';
import { playLive } from './live_and_file/live_side.ts';
import { rows } from './live_and_file/rows.ts';

const ENTRY = fileURLToPath(new URL('./pages/file_strikes_page.ts', import.meta.url));

describe('a source played live and exported', () => {
  let browser: Browser;
  let server: DistServer;
  let files: TestPage;
  before(async () => {
    browser = await launchBrowser();
    server = await serveDist();
    files = await openTestPage('filestrikes', ENTRY, '__fileStrikes');
  });
  after(async () => {
    await files?.close();
    await browser?.close();
    await server?.close();
  });

  for (const row of rows) {
    test(`${row.name}: the file holds the strikes the stage plays`, async () => {
      const live = await playLive(browser, server.url, row);
      const r = await compareRow(files.page, row, live);
      const shown = JSON.stringify(r);
      assert.ok(r.live > 0, shown);
      assert.equal(r.file, r.live, shown);
      assert.equal(r.otherNotes, 0, shown);
      assert.ok(r.worst !== null && r.worst <= 1, shown);
      if (r.liveSeconds !== null) assert.ok(Math.abs(r.liveSeconds - r.fileSeconds) < 1e-6, shown);
    });
  }
});
