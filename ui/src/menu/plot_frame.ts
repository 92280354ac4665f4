// What the menu's uPlot pictures share: the axes' look on the dark sheet, uPlot's own style sheet
// put in the page once, and a box emptied before each drawing. Bundled into each lazily loaded
// plot module, never into the stage's start-up script.

import plotCss from 'uplot/dist/uPlot.min.css';

export const AXIS = {
  stroke: '#c9c9d2',
  grid: { stroke: 'rgba(255,255,255,0.08)' },
  ticks: { stroke: 'rgba(255,255,255,0.2)' },
};

/** The bars' colours, for a count per something. */
export const BAR_STROKE = '#7fc4ff';
export const BAR_FILL = 'rgba(127,196,255,0.45)';

/** Empties `box` for a new picture, with uPlot's style sheet in its document. */
export function freshBox(box: HTMLElement): void {
  const doc = box.ownerDocument;
  if (!doc.getElementById('plot-style')) {
    const style = doc.createElement('style');
    style.id = 'plot-style';
    style.textContent = plotCss;
    doc.head.append(style);
  }
  box.replaceChildren();
}
