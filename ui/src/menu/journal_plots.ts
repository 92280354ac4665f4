// The Journal's plots, drawn by uPlot. Bundled apart with the Journal's view
// (dist/assets/journal-plots.js) and loaded only when the Journal opens, so the stage's start-up
// script carries none of it. The plots are pictures for the eye: the numbers behind them are in
// the Journal's tables.

import uPlot from 'uplot';
import type { DaysPlot, SpreadPlot, TempoPlot } from './journal_view_types.ts';
import { AXIS, BAR_FILL, BAR_STROKE, freshBox } from './plot_frame.ts';

const HEIGHT = 160;
const bars = uPlot.paths.bars!({ size: [0.7, 24] });

/** Minutes per day as bars into `box` (emptied first), `width` CSS pixels wide. */
export function drawDays(box: HTMLElement, plot: DaysPlot, width: number): void {
  freshBox(box);
  new uPlot(
    {
      width,
      height: HEIGHT,
      legend: { show: false },
      cursor: { show: false },
      scales: { x: { time: true }, y: { range: (_u, _min, max) => [0, Math.max(10, max * 1.1)] } },
      axes: [AXIS, { ...AXIS, size: 40 }],
      series: [
        {},
        {
          label: plot.label,
          stroke: BAR_STROKE,
          fill: BAR_FILL,
          paths: bars,
          points: { show: false },
        },
      ],
    },
    [plot.days, plot.minutes],
    box,
  );
}

/** The tempos over time as two lines with points into `box`. */
export function drawTempo(box: HTMLElement, plot: TempoPlot, width: number): void {
  freshBox(box);
  new uPlot(
    {
      width,
      height: HEIGHT,
      legend: { show: true, live: false },
      cursor: { show: false },
      scales: { x: { time: true } },
      axes: [AXIS, { ...AXIS, size: 44 }],
      series: [
        {},
        { label: plot.startLabel, stroke: '#9aa0ad', width: 1.5, points: { show: true, size: 5 } },
        { label: plot.topLabel, stroke: '#ffc46b', width: 2, points: { show: true, size: 6 } },
      ],
    },
    [plot.starts, plot.startTempos, plot.topTempos],
    box,
  );
}

/** Each take's timing spread over time, a line with points into `box`; lower is steadier. */
export function drawSpread(box: HTMLElement, plot: SpreadPlot, width: number): void {
  freshBox(box);
  new uPlot(
    {
      width,
      height: HEIGHT,
      legend: { show: false },
      cursor: { show: false },
      scales: { x: { time: true }, y: { range: (_u, _min, max) => [0, Math.max(10, max * 1.1)] } },
      axes: [AXIS, { ...AXIS, size: 40 }],
      series: [{}, { label: plot.label, stroke: '#8fe3a8', width: 2, points: { show: true, size: 6 } }],
    },
    [plot.starts, plot.spreads],
    box,
  );
}
