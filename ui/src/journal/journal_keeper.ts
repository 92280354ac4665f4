// The journal at work in the page: it looks at the stage once a second (in a timer, never in a
// frame), feeds what changed to the recorder, keeps the session still going in a small record of
// its own and adds each finished session to the kept list. Storage, the clock and the stage's
// look are handed in, so a test drives it with hand-made times.

import { withSession, type JournalSession, type TakeSummary } from './journal_session.ts';
import { STILL, eventsBetween, type PlayObservation } from './play_observation.ts';
import {
  IDLE_RECORDER,
  currentSession,
  recordEvent,
  type JournalEvent,
  type RecorderState,
} from './session_recorder.ts';

/** The session still going is kept this often while it swings: a window that dies without a
 *  word loses at most this much of it. */
const KEEP_OPEN_EVERY_MS = 30_000;

export interface JournalStorePort {
  /** The finished sessions, oldest first. */
  load(): JournalSession[];
  save(journal: readonly JournalSession[]): void;
  /** The session a window left going (it ended when that window went), or null. */
  loadOpen(): JournalSession | null;
  saveOpen(session: JournalSession | null): void;
}

/** The journal as the menu reads and erases it. */
export type JournalSource = Pick<JournalKeeper, 'sessions' | 'sample' | 'erase'>;

export interface JournalKeeperDeps {
  store: JournalStorePort;
  /** What the stage plays now. */
  observe(): PlayObservation;
  /** ms since the epoch. */
  now(): number;
  /** Runs `work` soon, outside any frame (the page's idle time). */
  later(work: () => void): void;
}

export interface JournalKeeper {
  /** Looks at the stage now. */
  sample(): void;
  /** Every session, the one still going last; oldest first. */
  sessions(): JournalSession[];
  /** The window goes: the session ends here and everything is written at once. */
  close(): void;
  /** The window is hidden: what is going is written at once, the session goes on. */
  flush(): void;
  /** Forgets every session, the one going included. */
  erase(): void;
  /** A take was heard: its summary joins the session going, which is kept at once. */
  take(summary: TakeSummary): void;
}

export function createJournalKeeper(deps: JournalKeeperDeps): JournalKeeper {
  const { store } = deps;
  // The kept list is read when first needed (a session ends, the Journal opens), not while the
  // page starts: with 2,000 sessions that reading takes milliseconds a first frame need not wait.
  let kept: JournalSession[] | null = null;
  // A session a window left going (one small record) ended when that window went: it joins the
  // list when the list is first read, and always before this window writes its own over it.
  let left = store.loadOpen();
  const journal = (): JournalSession[] => {
    kept ??= store.load();
    if (left) {
      kept = withSession(kept, left);
      left = null;
      store.save(kept);
    }
    return kept;
  };
  let recorder: RecorderState = IDLE_RECORDER;
  let seen: PlayObservation = STILL;
  let keptOpenAt = -Infinity;
  let writeQueued = false;

  const writeJournal = () => {
    writeQueued = false;
    store.save(journal());
  };
  const keepOpen = (at: number) => {
    if (left) journal();
    keptOpenAt = at;
    store.saveOpen(currentSession(recorder, at));
  };
  const feed = (event: JournalEvent) => {
    const step = recordEvent(recorder, event);
    recorder = step.state;
    if (step.ended) {
      kept = withSession(journal(), step.ended);
      if (!writeQueued) deps.later(writeJournal);
      writeQueued = true;
    }
    return step.ended !== null || event.kind !== 'tick';
  };

  return {
    sample() {
      const at = deps.now();
      const look = deps.observe();
      const events = eventsBetween(seen, look, at);
      seen = look;
      let changed = false;
      for (const event of events) changed = feed(event) || changed;
      if (changed || (look.swinging && at - keptOpenAt >= KEEP_OPEN_EVERY_MS)) keepOpen(at);
    },
    sessions() {
      const going = currentSession(recorder, deps.now());
      return going ? withSession(journal(), going) : [...journal()];
    },
    close() {
      this.sample();
      feed({ kind: 'close', at: deps.now() });
      seen = STILL;
      if (left || writeQueued) writeJournal();
      store.saveOpen(null);
    },
    flush() {
      this.sample();
      keepOpen(deps.now());
      if (writeQueued) writeJournal();
    },
    take(summary) {
      this.sample();
      const at = deps.now();
      feed({ kind: 'take', at, take: summary });
      keepOpen(at);
    },
    erase() {
      kept = [];
      left = null;
      recorder = IDLE_RECORDER;
      // What swings now begins a new session.
      seen = STILL;
      store.save(kept);
      store.saveOpen(null);
    },
  };
}
