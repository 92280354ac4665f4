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
import { indexedOwnSounds } from './store/own_sounds_db.ts';
import { OwnSoundShelf } from './store/own_sound_shelf.ts';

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

/** The shelf is read before the stage starts, so a stored ball's own sound plays from its first
 *  beat; a database that does not answer within this leaves the stage to start without it. */
const SHELF_WAIT_MS = 1000;

if (!exportMode()) {
  let engine: SoundEngine | null = null;
  const shelf = new OwnSoundShelf(
    indexedOwnSounds(globalThis.indexedDB),
    (slots) => engine?.setOwnSounds(slots),
    () => engine?.ctx ?? null,
  );
  const read = Promise.race([shelf.load(), new Promise((r) => setTimeout(r, SHELF_WAIT_MS))]);
  // Tests wait on `ready`, which is there from the first moment.
  exposeForTests(
    'ready',
    read.then(() =>
      startApp(shelf, () => {
        engine = new SoundEngine();
        engine.setOwnSounds(shelf.slots());
        return engine;
      }),
    ),
  );
}

function startApp(shelf: OwnSoundShelf, createEngine: () => SoundEngine): Promise<boolean> {
  const storage = pageStorage();
  // The menu reads the journal before the stage exists: the keeper looks at it once it does.
  const journal = startJournal(window, storage, () => page?.stage ?? null);
  const page = startPage({
    window,
    document,
    reads: storeReads(storage),
    persistence: storeWrites(storage),
    texts: pageTexts,
    createEngine,
    loadCore: () => initCore(),
    buildMenu: (controls) =>
      buildMenu(controls, {
        document,
        storage,
        journal,
        ownSounds: shelf,
        now: () => performance.now(),
        timers: {
          setInterval: (run, ms) => window.setInterval(run, ms),
          clearInterval: (id) => window.clearInterval(id as number),
        },
      }),
  });

  if (page) wireJournal(window, document, journal);

  exposeForTests('core', coreBinding);
  exposeForTests('page', page);
  return page ? page.ready : Promise.resolve(false);
}
