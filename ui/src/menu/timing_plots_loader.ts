// Loads the Timing tab's plots the first time the tab is shown: a module beside the page's own
// script (built apart by scripts/build-page.mjs), so nothing of it is fetched, parsed or run
// before then. A failed load is tried again at the next showing.

import type { TimingPlotsModule } from './timing_plot_types.ts';

/** Its name beside the page's script; the host's asset table serves it under the same. */
export const TIMING_PLOTS_MODULE = 'timing-plots.js';

let loading: Promise<TimingPlotsModule> | null = null;

export function loadTimingPlots(): Promise<TimingPlotsModule> {
  if (!loading) {
    const url = new URL(TIMING_PLOTS_MODULE, import.meta.url).href;
    loading = (import(url) as Promise<TimingPlotsModule>).catch((error: unknown) => {
      loading = null;
      throw error;
    });
  }
  return loading;
}
