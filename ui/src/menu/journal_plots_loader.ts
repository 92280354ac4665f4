// Loads the Journal's plots the first time the Journal is shown: a module beside the page's own
// script (built apart by scripts/build-page.mjs), so nothing of it is fetched, parsed or run
// before then. A failed load is tried again at the next showing.

import type { JournalPlotsModule } from './journal_plot_types.ts';

/** Its name beside the page's script; the host's asset table serves it under the same. */
export const PLOTS_MODULE = 'journal-plots.js';

let loading: Promise<JournalPlotsModule> | null = null;

export function loadJournalPlots(): Promise<JournalPlotsModule> {
  if (!loading) {
    const url = new URL(PLOTS_MODULE, import.meta.url).href;
    loading = (import(url) as Promise<JournalPlotsModule>).catch((error: unknown) => {
      loading = null;
      throw error;
    });
  }
  return loading;
}
