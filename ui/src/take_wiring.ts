// The takes heard, wired into the page: the report's side of listening on the stage (its hits
// marked on the arcs, the frame asked for), and each take's end kept in the store, handed to the
// journal, spoken to a screen reader and shown in the menu's Timing tab. Capture reports to the
// listener made here (its `ListenEvents`).

import type { JournalKeeper } from './journal/journal_keeper.ts';
import type { TakeSource } from './menu/take_source.ts';
import { createAnnouncer } from './stage/input/announcer.ts';
import { ballName, toneWords } from './stage/input/spoken.ts';
import { spokenTake } from './stage/input/spoken_take.ts';
import type { StagePage } from './stage/boot.ts';
import type { StrikeLog } from './stage/strike_log.ts';
import { listenForTakes, type TakeListener } from './stage/take_listener.ts';
import type { MaybeStorage } from './store/storage_access.ts';
import { storeTake } from './store/takes_store.ts';

export interface WiredTakes {
  listener: TakeListener;
  source: TakeSource;
}

export function wireTakes(
  win: Window,
  page: StagePage,
  log: StrikeLog,
  storage: MaybeStorage,
  journal: Pick<JournalKeeper, 'take'>,
): WiredTakes {
  const { stage } = page;
  const marks = (page.loop.hits ??= []);
  const say = createAnnouncer(page.els.announcer, { setTimeout: (run, ms) => win.setTimeout(run, ms) }).say;
  const watchers: (() => void)[] = [];
  const listener = listenForTakes(stage, log, marks, {
    wallClock: () => Date.now(),
    marked: () => page.requestFrame(),
    ended(_report, record) {
      storeTake(storage, record);
      journal.take({ at: record.at, beats: record.beats, meanMs: record.meanMs, spreadMs: record.spreadMs });
      say(spokenTake(stage.texts, record));
      for (const run of watchers) run();
    },
  });
  return {
    listener,
    source: {
      report: (followed) => listener.report(followed),
      ballName(seq) {
        const ball = stage.scene.find((b) => b.seq === seq);
        return ball
          ? `${ballName(stage, ball)} · ${toneWords(stage, ball)}`
          : `${stage.texts.ui('ballLabel')} –`;
      },
      onTake: (run) => void watchers.push(run),
    },
  };
}
