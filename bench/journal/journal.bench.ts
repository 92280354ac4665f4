// The practice journal's figures, each beside its peer measured in the same run:
//  - the stage's start-up script with the Journal code and without it (the same sources built with
//    the journal's wiring and tab stubbed out), raw and Brotli-compressed as the host embeds it,
//    and the view-and-plots module that only the Journal loads;
//  - first-frame time of the page in headless Chromium with either script (navigation start to
//    the first frame after boot), alternating rounds;
//  - opening the Journal with 2,000 sessions stored: the tab chosen to the list shown and to the
//    three plots drawn, the first time (the view module fetched and compiled) and again;
//  - bytes stored per session, and reading and writing the whole list in the store.
// Run: node --import tsx bench/journal/journal.bench.ts (needs dist/ built)

import { build, type Plugin } from 'esbuild';
import { brotliCompressSync } from 'node:zlib';
import { join } from 'node:path';
import { readFileSync } from 'node:fs';
import { launchBrowser, openPage, serveDist, DIST_DIR } from '../../ui/e2e/harness/index.ts';
import { JOURNAL_MAX_SESSIONS, type JournalSession } from '../../ui/src/journal/journal_session.ts';
import { loadJournal, storeJournal } from '../../ui/src/store/journal_store.ts';
import { storeKeys } from '../../ui/src/store/store_keys.ts';

const root = join(import.meta.dirname, '..', '..');
const ROUNDS = Number(process.env.PENDALO_BENCH_ROUNDS ?? 7);

const stubs: Record<string, string> = {
  'journal_wiring.ts': 'export const startJournal = () => null; export const wireJournal = () => {};',
  'journal_tab.ts': 'export const renderJournalTab = () => {}; export const wireJournalTab = () => {};',
};
const withoutJournal: Plugin = {
  name: 'without-journal',
  setup(b) {
    b.onResolve({ filter: /journal_(wiring|tab)\.ts$/ }, (args) => ({ path: args.path, namespace: 'stub' }));
    b.onLoad({ filter: /.*/, namespace: 'stub' }, (args) => ({
      contents: stubs[args.path.split('/').pop()!]!,
      loader: 'ts',
    }));
  },
};

async function startupScript(plugins: Plugin[]): Promise<Uint8Array> {
  const out = await build({
    entryPoints: [join(root, 'ui', 'src', 'main.ts')],
    bundle: true,
    format: 'esm',
    target: 'es2022',
    minify: true,
    legalComments: 'none',
    write: false,
    logLevel: 'error',
    plugins,
  });
  return out.outputFiles[0]!.contents;
}

/** In the page: opens the Journal twice, each time the menu opened, the tab chosen, and the time
 *  until the list is shown and until the three plots are drawn; a string, so no helper of the
 *  bench's own compiler reaches the page. */
const OPEN_TWICE = `(async () => {
  await window.__pendalo.ready;
  const plots = ['journal-days-plot', 'journal-tempo-plot', 'journal-spread-plot'];
  const until = (ready) => new Promise((done) => {
    const look = () => (ready() ? done() : requestAnimationFrame(look));
    look();
  });
  const open = async () => {
    for (const id of plots) delete document.getElementById(id).dataset.drawn;
    document.getElementById('journal-list').replaceChildren();
    document.getElementById('menu-toggle').click();
    const t0 = performance.now();
    document.getElementById('tab-journal').click();
    await until(() => document.querySelector('#journal-list li'));
    const listed = performance.now() - t0;
    await until(() => plots.every((id) => document.querySelector('#' + id + '[data-drawn] canvas')));
    const plotted = performance.now() - t0;
    document.getElementById('menu-close').click();
    return [listed, plotted];
  };
  return [...(await open()), ...(await open())];
})()`;

const median = (xs: number[]) => [...xs].sort((a, b) => a - b)[xs.length >> 1]!;
const spread = (xs: number[]) => `${Math.min(...xs).toFixed(0)}..${Math.max(...xs).toFixed(0)}`;
const kib = (n: number) => `${(n / 1024).toFixed(1)} KiB`;

function session(i: number, start: number): JournalSession {
  const routine = i % 5 === 0;
  return {
    start,
    end: start + 25 * 60_000,
    played: 20 * 60 + (i % 300),
    pieces: [
      {
        kind: routine ? 'routine' : 'scheme',
        name: routine ? 'Morning routine' : `Etude ${i % 12}`,
        parts: routine ? ['Warm-up', 'Scales', 'Etude 3', 'Cool-down'] : [],
        startTempo: 80 + (i % 20),
        topTempo: 96 + (i % 40),
        tools: routine ? ['countIn', 'trainer'] : ['trainer'],
      },
    ],
    // Two takes heard in each session, as once the page listens.
    takes: [0, 1].map((k) => ({
      at: start + (5 + 10 * k) * 60_000,
      beats: 64,
      meanMs: 4.5,
      spreadMs: 18.25 - k,
    })),
  };
}

function manySessions(now: number): JournalSession[] {
  // 2,000 sessions over about 20 months, several on some days.
  return Array.from({ length: JOURNAL_MAX_SESSIONS }, (_, i) =>
    session(i, now - (JOURNAL_MAX_SESSIONS - i) * 7 * 3600_000),
  );
}

async function main(): Promise<void> {
  const withCode = await startupScript([]);
  const without = await startupScript([withoutJournal]);
  const plots = readFileSync(join(DIST_DIR, 'assets', 'journal-plots.js'));
  const br = (b: Uint8Array) => brotliCompressSync(b).length;
  console.log('start-up script (assets/index-C152pN25.js), minified:');
  console.log(`  without the Journal  ${kib(without.length)} raw, ${kib(br(without))} Brotli`);
  console.log(`  with the Journal     ${kib(withCode.length)} raw, ${kib(br(withCode))} Brotli`);
  console.log(
    `  growth               ${kib(withCode.length - without.length)} raw, ${kib(br(withCode) - br(without))} Brotli`,
  );
  console.log(
    `the Journal's view and plots (assets/journal-plots.js, loaded when the Journal opens): ${kib(plots.length)} raw, ${kib(br(plots))} Brotli`,
  );

  const one = JSON.stringify(session(1, Date.now())).length;
  const routine = JSON.stringify(session(0, Date.now())).length;
  const list = manySessions(Date.now());
  const listText = JSON.stringify(list);
  console.log(
    `bytes stored per session: ${one} (a scheme), ${routine} (a routine of four parts); ` +
      `${JOURNAL_MAX_SESSIONS} sessions: ${kib(listText.length)}`,
  );

  const items = new Map<string, string>();
  const storage = {
    getItem: (k: string) => items.get(k) ?? null,
    setItem: (k: string, v: string) => void items.set(k, v),
    removeItem: (k: string) => void items.delete(k),
  };
  const writes: number[] = [];
  const reads: number[] = [];
  for (let r = 0; r < ROUNDS * 3; r++) {
    let t = performance.now();
    storeJournal(storage, list);
    writes.push(performance.now() - t);
    t = performance.now();
    loadJournal(storage);
    reads.push(performance.now() - t);
  }
  console.log(
    `store, ${JOURNAL_MAX_SESSIONS} sessions (Node): write ${median(writes).toFixed(2)} ms (${spread(writes)}), ` +
      `read ${median(reads).toFixed(2)} ms (${spread(reads)}); a finished session is written in idle time, ` +
      'the one going (one record) each 30 s',
  );

  const browser = await launchBrowser();
  const server = await serveDist();
  const variant = await serveDist({
    '/assets/index-C152pN25.js': { body: without, type: 'text/javascript' },
  });
  try {
    const frames: Record<'with' | 'without', number[]> = { with: [], without: [] };
    for (let r = 0; r <= ROUNDS; r++) {
      for (const [name, url] of [
        ['without', variant.url],
        ['with', server.url],
      ] as const) {
        const opened = await openPage(browser, url);
        const ms = (await opened.page.evaluate(
          `window.__pendalo.ready.then(() => new Promise((done) => requestAnimationFrame(() => done(performance.now()))))`,
        )) as number;
        // The first round warms the browser and the file cache; it is not counted.
        if (r > 0) frames[name].push(ms);
        await opened.close();
      }
    }
    console.log(`first frame after navigation, headless Chromium (median of ${ROUNDS}, spread):`);
    console.log(`  without the Journal  ${median(frames.without).toFixed(0)} ms (${spread(frames.without)})`);
    console.log(`  with the Journal     ${median(frames.with).toFixed(0)} ms (${spread(frames.with)})`);

    const first: number[] = [];
    const again: number[] = [];
    const listOpen: number[] = [];
    for (let r = 0; r < ROUNDS; r++) {
      const opened = await openPage(browser, server.url, { storage: { [storeKeys.journal]: listText } });
      const times = (await opened.page.evaluate(OPEN_TWICE)) as number[];
      listOpen.push(times[0]!);
      first.push(times[1]!);
      again.push(times[3]!);
      await opened.close();
    }
    console.log(
      `opening the Journal with ${JOURNAL_MAX_SESSIONS} sessions stored (median of ${ROUNDS}, spread):`,
    );
    console.log(
      `  list, figures and tables shown, first time ${median(listOpen).toFixed(1)} ms (${spread(listOpen)}) (view module loaded)`,
    );
    console.log(`  to the three plots drawn, first time ${median(first).toFixed(1)} ms (${spread(first)})`);
    console.log(`  to the three plots drawn, again      ${median(again).toFixed(1)} ms (${spread(again)})`);
  } finally {
    await browser.close();
    await server.close();
    await variant.close();
  }
}

await main();
