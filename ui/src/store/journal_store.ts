// The practice journal under "metronome.journal.v1" (the finished sessions, a JSON list, oldest
// first) and "metronome.journalopen.v1" (the session still going, one record, so a window that
// dies without a word loses little of it). Bad or foreign values are skipped one by one; nothing
// stored can stop the page.

import {
  journalFromJson,
  journalText,
  sessionFromJson,
  type JournalSession,
} from '../journal/journal_session.ts';
import type { JournalStorePort } from '../journal/journal_keeper.ts';
import { storeKeys } from './store_keys.ts';
import { type MaybeStorage, parseJson, readText, removeKey, writeJson, writeText } from './storage_access.ts';

export function loadJournal(storage: MaybeStorage): JournalSession[] {
  const text = readText(storage, storeKeys.journal);
  const parsed = text === null ? null : parseJson(text);
  return parsed ? journalFromJson(parsed.value) : [];
}

/** Writes the newest sessions within the journal's limits; an empty journal deletes the key. */
export function storeJournal(storage: MaybeStorage, journal: readonly JournalSession[]): void {
  if (journal.length === 0) removeKey(storage, storeKeys.journal);
  else writeText(storage, storeKeys.journal, journalText(journal));
}

export function loadOpenSession(storage: MaybeStorage): JournalSession | null {
  const text = readText(storage, storeKeys.journalOpen);
  const parsed = text === null ? null : parseJson(text);
  return parsed ? sessionFromJson(parsed.value) : null;
}

export function storeOpenSession(storage: MaybeStorage, session: JournalSession | null): void {
  if (session) writeJson(storage, storeKeys.journalOpen, session);
  else removeKey(storage, storeKeys.journalOpen);
}

/** The journal's store as the keeper uses it. */
export function journalStore(storage: MaybeStorage): JournalStorePort {
  return {
    load: () => loadJournal(storage),
    save: (journal) => storeJournal(storage, journal),
    loadOpen: () => loadOpenSession(storage),
    saveOpen: (session) => storeOpenSession(storage, session),
  };
}
