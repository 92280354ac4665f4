// Start-up wiring only.
import * as coreBinding from './core/index.ts';
import { initCore } from './core/index.ts';
import { buildMenu } from './menu/menu_sheet.ts';
import { pageStorage } from './store/storage_access.ts';
import { SoundEngine } from './sound/index.ts';
import { startPage } from './stage/boot.ts';
import { pageTexts, storeReads, storeWrites } from './page_ports.ts';
import { exposeForTests } from './test_seam.ts';
import { hostExportJob, runHostExport } from './export/host_export.ts';
import { startJournal, wireJournal } from './journal_wiring.ts';
import { logStrikes, type StrikeLog } from './stage/strike_log.ts';
import { wireTakes } from './take_wiring.ts';

/** The host hands a job to a page it opens only to render a track: that page shows no stage. */
function exportMode(): boolean {
  const job = hostExportJob((window as any).pendaloExportJob);
  const channel = (window as any).webkit?.messageHandlers?.pendaloExport;
  if (!job || !channel) return false;
  void initCore().then(
    () => runHostExport(job, (kind, text) => channel.postMessage({ kind, text })),
    (error: unknown) =>
      channel.postMessage({ kind: 'error', text: `the page could not start: ${String(error)}` }),
  );
  return true;
}

if (!exportMode()) startApp();

function startApp(): void {
  const storage = pageStorage();
  // The menu reads the journal before the stage exists: the keeper looks at it once it does.
  const journal = startJournal(window, storage, () => page?.stage ?? null);
  // The log stands in front of the engine from its first schedule, so a take finds every strike.
  const strikes: { log?: StrikeLog } = {};
  const page = startPage({
    window,
    document,
    reads: storeReads(storage),
    persistence: storeWrites(storage),
    texts: pageTexts,
    createEngine: () => {
      const engine = new SoundEngine();
      strikes.log = logStrikes(engine, () => page?.stage ?? null);
      return engine;
    },
    loadCore: () => initCore(),
    buildMenu: (controls) =>
      buildMenu(controls, {
        document,
        storage,
        journal,
        ...(takes ? { takes: takes.source } : {}),
        now: () => performance.now(),
        timers: {
          setInterval: (run, ms) => window.setInterval(run, ms),
          clearInterval: (id) => window.clearInterval(id as number),
        },
      }),
  });

  if (page) wireJournal(window, document, journal);
  const takes = page && strikes.log ? wireTakes(window, page, strikes.log, storage, journal) : null;

  exposeForTests('core', coreBinding);
  exposeForTests('page', page);
  exposeForTests('ready', page ? page.ready : Promise.resolve(false));
  exposeForTests('listen', takes?.listener ?? null);
}
