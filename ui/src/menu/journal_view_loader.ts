// Loads the Journal's view the first time the Journal is shown: a module beside the page's own
// script (built apart by scripts/build-page.mjs), so nothing of it is fetched, parsed or run
// before then. A failed load is tried again at the next showing.

import type { JournalViewModule } from './journal_view_types.ts';

/** Its name beside the page's script; the host's asset table serves it under the same. */
export const VIEW_MODULE = 'journal-plots.js';

let loading: Promise<JournalViewModule> | null = null;

export function loadJournalView(): Promise<JournalViewModule> {
  if (!loading) {
    const url = new URL(VIEW_MODULE, import.meta.url).href;
    loading = (import(url) as Promise<JournalViewModule>).catch((error: unknown) => {
      loading = null;
      throw error;
    });
  }
  return loading;
}
