// The table of sources, each played live by the real page in headless Chromium (every strike its
// engine hands to the audio clock) and exported (the strikes the file is mixed from), set side
// by side after aligning their first strikes: strikes each way, the largest offset of a pair in
// samples, pairs with other notes, and the length (a routine's closing bar line live, the file's
// seconds). Goal: the same strikes within 1 sample and the same length in every row. Figures to
// read, never pass/fail: the machine is shared.
import { loadavg } from 'node:os';
import { fileURLToPath } from 'node:url';
import { launchBrowser, openTestPage, serveDist } from '../../ui/e2e/harness/index.ts';
import { compareRow } from '../../ui/e2e/export/live_and_file/compare.ts';
import { playLive } from '../../ui/e2e/export/live_and_file/live_side.ts';
import { rows } from '../../ui/e2e/export/live_and_file/rows.ts';

const ENTRY = fileURLToPath(new URL('../../ui/e2e/export/pages/file_strikes_page.ts', import.meta.url));
const seconds = (s: number | null) => (s === null ? '-' : s.toFixed(3));

const browser = await launchBrowser();
const server = await serveDist();
const files = await openTestPage('planbench', ENTRY, '__fileStrikes');
try {
  console.log(`live beside the file (load ${loadavg()[0]!.toFixed(1)})`);
  console.log(
    'source | live strikes | file strikes | worst offset (samples) | other notes | live length | file length | late beats',
  );
  for (const row of rows) {
    const live = await playLive(browser, server.url, row);
    const r = await compareRow(files.page, row, live);
    const worst = r.worst === null ? '-' : r.worst.toFixed(2);
    console.log(
      `${row.name} | ${r.live} | ${r.file} | ${worst} | ${r.otherNotes} | ${seconds(r.liveSeconds)} | ${seconds(r.fileSeconds)} | ${r.lateBeats}`,
    );
  }
} finally {
  await files.close();
  await browser.close();
  await server.close();
}
