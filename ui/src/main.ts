// Start-up wiring only.
import * as coreBinding from './core/index.ts';
import { coreModuleBytes, initCore } from './core/index.ts';
import { buildMenu } from './menu/menu_sheet.ts';
import { pageStorage } from './store/storage_access.ts';
import { SoundEngine } from './sound/index.ts';
import { createListener } from './sound/listen/listener.ts';
import { hostListenChannel } from './sound/listen/host_listen_channel.ts';
import { storeRoundTrip } from './store/round_trip_store.ts';
import { startPage } from './stage/boot.ts';
import { pageTexts, storeReads, storeWrites } from './page_ports.ts';
import { exposeForTests } from './test_seam.ts';
import { hostExportJob, runHostExport } from './export/host_export.ts';
import { startJournal, wireJournal } from './journal_wiring.ts';
import { logStrikes, type StrikeLog } from './stage/strike_log.ts';
import { wireTakes } from './take_wiring.ts';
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
  const engine = createEngine();
  // The log stands in front of the engine from its first schedule, so a take finds every strike.
  const strikes: { log?: StrikeLog } = {};
  const page = startPage({
    window,
    document,
    reads: storeReads(storage),
    persistence: storeWrites(storage),
    texts: pageTexts,
    createEngine: () => {
      strikes.log = logStrikes(engine, () => page?.stage ?? null);
      return engine;
    },
    listen: listenDeps(engine, storage),
    // The report's side is made once the page is: until then a take goes nowhere.
    listenEvents: {
      takeStarted: (at) => takes?.listener.takeStarted(at),
      heard: (onsets) => takes?.listener.heard(onsets),
      takeEnded: (at) => takes?.listener.takeEnded(at),
    },
    loadCore: () => initCore(),
    buildMenu: (controls) =>
      buildMenu(controls, {
        document,
        storage,
        journal,
        ...(takes ? { takes: takes.source } : {}),
        ownSounds: shelf,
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
  exposeForTests('listen', takes?.listener ?? null);
  return page ? page.ready : Promise.resolve(false);
}

/** The microphone's side of listening, on the engine's own context and output. */
function listenDeps(engine: SoundEngine, storage: ReturnType<typeof pageStorage>) {
  if (!(engine.ctx instanceof AudioContext)) return undefined;
  const ctx = engine.ctx;
  const listener = createListener({
    ctx,
    tapOutput: (node, input) => engine.bus.tap(node, input),
    coreModule: coreModuleBytes,
    media: navigator.mediaDevices,
    sayListening: hostListenChannel(window),
    master: engine.master,
    startLead: () => engine.startLead(),
    wait: (ms) => new Promise((resolve) => window.setTimeout(resolve, Math.max(0, ms))),
  });
  exposeForTests('listener', listener);
  return {
    listener,
    roundTrip: { store: (rt: Parameters<typeof storeRoundTrip>[1]) => storeRoundTrip(storage, rt) },
  };
}
