// What the Timing tab hands its plots: plain numbers and the words beside them. The plots are
// drawn by a module of their own (timing_plots.ts), loaded only when the tab is shown.

export interface OffsetsPlot {
  /** One series per ball: seconds into the take and the offset there (ms, late positive). */
  balls: { label: string; seconds: number[]; offsetsMs: number[] }[];
  xLabel: string;
}

export interface HistogramPlot {
  /** The bins' centres, ms, and how many offsets fell in each. */
  centresMs: number[];
  counts: number[];
  label: string;
}

export interface TimingPlotsModule {
  /** Draws each ball's offsets over the take as points into `box` (emptied first). */
  drawOffsets(box: HTMLElement, plot: OffsetsPlot, width: number): void;
  /** Draws the offsets' histogram as bars into `box`. */
  drawHistogram(box: HTMLElement, plot: HistogramPlot, width: number): void;
}
