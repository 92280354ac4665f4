// What the Journal hands its plots: plain numbers and the words to put beside them. The plots
// themselves are drawn by a module of their own (journal_plots.ts), loaded only when the Journal
// opens; this file holds only the shapes both sides agree on.

export interface DaysPlot {
  /** Each day's local midnight, seconds since the epoch. */
  days: number[];
  minutes: number[];
  label: string;
}

export interface TempoPlot {
  /** Each session's start, seconds since the epoch. */
  starts: number[];
  startTempos: number[];
  topTempos: number[];
  startLabel: string;
  topLabel: string;
}

export interface JournalPlotsModule {
  /** Draws minutes per day as bars into `box` (emptied first), `width` CSS pixels wide. */
  drawDays(box: HTMLElement, plot: DaysPlot, width: number): void;
  /** Draws the tempos over time as two lines with points into `box`. */
  drawTempo(box: HTMLElement, plot: TempoPlot, width: number): void;
}
