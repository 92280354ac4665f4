// The Timing tab's plots, drawn by uPlot: each ball's offsets over the take as points, and how
// often each offset came as bars. Bundled apart (dist/assets/timing-plots.js) and loaded only when
// the tab is shown, so the stage's start-up script carries none of it. Pictures for the eye: the
// numbers are in the tab's tables.

import uPlot from 'uplot';
import type { HistogramPlot, OffsetsPlot, TimingPlotsModule } from './timing_plot_types.ts';
import { AXIS, BAR_FILL, BAR_STROKE, freshBox } from './plot_frame.ts';

const HEIGHT = 170;
/** One colour per ball, in the order the tab lists them. */
const COLOURS = ['#ffc46b', '#7fc4ff', '#b7e07a', '#f28fb1', '#c9a6ff', '#7fe0d0'];

/** Every ball's points on one time axis: uPlot wants one x list, so each series has gaps. */
function merged(plot: OffsetsPlot): uPlot.AlignedData {
  const xs = [...new Set(plot.balls.flatMap((b) => b.seconds))].sort((a, b) => a - b);
  const index = new Map(xs.map((x, i) => [x, i]));
  const series = plot.balls.map((b) => {
    const ys: (number | null)[] = xs.map(() => null);
    b.seconds.forEach((x, i) => (ys[index.get(x)!] = b.offsetsMs[i]!));
    return ys;
  });
  return [xs, ...series];
}

export const drawOffsets: TimingPlotsModule['drawOffsets'] = (box, plot, width) => {
  freshBox(box);
  new uPlot(
    {
      width,
      height: HEIGHT,
      legend: { show: true, live: false },
      cursor: { show: false },
      scales: { x: { time: false } },
      axes: [
        { ...AXIS, label: plot.xLabel },
        { ...AXIS, size: 44 },
      ],
      series: [
        {},
        ...plot.balls.map((b, i) => ({
          label: b.label,
          stroke: COLOURS[i % COLOURS.length]!,
          width: 0,
          points: { show: true, size: 5, fill: COLOURS[i % COLOURS.length]! },
        })),
      ],
    },
    merged(plot),
    box,
  );
};

const bars = uPlot.paths.bars!({ size: [0.9, 40] });

export const drawHistogram: TimingPlotsModule['drawHistogram'] = (box, plot: HistogramPlot, width) => {
  freshBox(box);
  new uPlot(
    {
      width,
      height: HEIGHT,
      legend: { show: false },
      cursor: { show: false },
      scales: { x: { time: false }, y: { range: (_u, _min, max) => [0, Math.max(1, max * 1.1)] } },
      axes: [AXIS, { ...AXIS, size: 36 }],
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
    [plot.centresMs, plot.counts],
    box,
  );
};
