// The practice journal wired into the page: the keeper looks at the stage once a second from a
// timer of its own (never inside a frame), writes finished sessions in the page's idle time, and
// ends the session when the window goes (`pagehide`) or keeps it when the window is hidden.

import { createJournalKeeper, type JournalKeeper } from './journal/journal_keeper.ts';
import { STILL } from './journal/play_observation.ts';
import { journalStore } from './store/journal_store.ts';
import type { MaybeStorage } from './store/storage_access.ts';
import { observePlay } from './stage/session/journal_watch.ts';
import type { SessionStage } from './stage/session/session_state.ts';

/** A look at the stage each second: boundaries land within a second, which minutes never miss. */
const LOOK_EVERY_MS = 1000;

type IdleWindow = Window & {
  requestIdleCallback?: (run: () => void, options?: { timeout: number }) => number;
};

export function startJournal(
  win: Window,
  storage: MaybeStorage,
  stage: () => SessionStage | null,
): JournalKeeper {
  const idle = win as IdleWindow;
  return createJournalKeeper({
    store: journalStore(storage),
    observe: () => {
      const s = stage();
      return s ? observePlay(s) : STILL;
    },
    now: () => Date.now(),
    later: (work) => {
      if (typeof idle.requestIdleCallback === 'function') idle.requestIdleCallback(work, { timeout: 2000 });
      else win.setTimeout(work, 0);
    },
  });
}

/** Looks at the stage each second and listens for the window going; after the stage's own
 *  listeners, so a hidden window's automatic pause is seen. */
export function wireJournal(win: Window, doc: Document, keeper: JournalKeeper): void {
  win.setInterval(() => keeper.sample(), LOOK_EVERY_MS);
  doc.addEventListener('visibilitychange', () => {
    if (doc.visibilityState === 'hidden') keeper.flush();
  });
  win.addEventListener('pagehide', () => keeper.close());
}
