// The Timing tab: the last take heard, for the balls the player chooses to follow (all by
// default). Its summary line, a table per ball with the figures in all, the mean offset at each
// beat of the lead's bar, the click beside the rests under the gap trainer, and two plots
// (offsets over the take per ball, and their histogram), loaded only once the tab is shown.

import { offsetHistogram } from '../music/timing/offset_histogram.ts';
import type { OffsetStats } from '../music/timing/offset_stats.ts';
import type { Followed } from '../music/timing/take_match.ts';
import type { TakeReport } from '../music/timing/take_report.ts';
import { uiText } from '../texts/localisation.ts';
import type { UiTextKey } from '../texts/ui_texts.ts';
import { byId, type MenuSheet } from './menu_state.ts';
import { loadTimingPlots } from './timing_plots_loader.ts';
import type { TakeSource } from './take_source.ts';

const textsById: readonly (readonly [string, UiTextKey])[] = [
  ['tab-timing', 'tabTiming'],
  ['timing-follow-label', 'timingFollowed'],
  ['timing-balls-heading', 'timingBallsHeading'],
  ['timing-bar-heading', 'timingBarHeading'],
  ['timing-gap-heading', 'timingGapHeading'],
  ['timing-offsets-heading', 'timingOffsetsHeading'],
  ['timing-histogram-heading', 'timingHistogramHeading'],
];

/** The balls the player unticked, by seq; the rest of the take's balls are followed. */
const unfollowed = new WeakMap<MenuSheet, Set<number>>();

const one = (v: number) => (Math.round(v * 10) / 10).toFixed(1);
const signed = (v: number) => (v > 0 ? `+${one(v)}` : one(v));

function setText(sheet: MenuSheet, id: string, text: string): void {
  const el = byId(sheet, id);
  if (el) el.textContent = text;
}

function table(sheet: MenuSheet, id: string, head: string[], rows: string[][]): void {
  const el = byId<HTMLTableElement>(sheet, id);
  if (!el) return;
  const line = (cells: string[], tag: 'th' | 'td') => {
    const tr = sheet.doc.createElement('tr');
    for (const text of cells) {
      const cell = sheet.doc.createElement(tag);
      cell.textContent = text;
      if (tag === 'th') cell.scope = 'col';
      tr.append(cell);
    }
    return tr;
  };
  const thead = sheet.doc.createElement('thead');
  thead.append(line(head, 'th'));
  const tbody = sheet.doc.createElement('tbody');
  tbody.append(...rows.map((r) => line(r, 'td')));
  el.replaceChildren(thead, tbody);
}

function statsCells(s: OffsetStats): string[] {
  if (s.count === 0) return ['0', '–', '–', '–', '–'];
  return [String(s.count), signed(s.meanMs), one(s.spreadMs), one(s.medianAbsMs), signed(s.driftMsPerMin)];
}

function followedOf(sheet: MenuSheet, all: TakeReport): Followed {
  const off = unfollowed.get(sheet);
  if (!off || off.size === 0) return null;
  return all.balls.map((b) => b.ball).filter((seq) => !off.has(seq));
}

function renderFollow(sheet: MenuSheet, source: TakeSource, all: TakeReport): void {
  const box = byId(sheet, 'timing-follow-balls');
  if (!box) return;
  const off = unfollowed.get(sheet) ?? new Set<number>();
  unfollowed.set(sheet, off);
  box.replaceChildren(
    ...all.balls.map((b) => {
      const label = sheet.doc.createElement('label');
      const tick = sheet.doc.createElement('input');
      tick.type = 'checkbox';
      tick.checked = !off.has(b.ball);
      tick.dataset['seq'] = String(b.ball);
      tick.addEventListener('change', () => {
        if (tick.checked) off.delete(b.ball);
        else off.add(b.ball);
        renderTimingTab(sheet, source);
      });
      label.append(tick, ` ${source.ballName(b.ball)}`);
      return label;
    }),
  );
}

function plotWidth(sheet: MenuSheet): number {
  const panel = sheet.overlay.querySelector<HTMLElement>('[data-panel="timing"]');
  return Math.max(260, Math.min(900, (panel?.clientWidth ?? 360) - 8));
}

function drawPlots(sheet: MenuSheet, source: TakeSource, r: TakeReport): void {
  const offsetsBox = byId(sheet, 'timing-offsets-plot');
  const histogramBox = byId(sheet, 'timing-histogram-plot');
  if (!offsetsBox || !histogramBox) return;
  const width = plotWidth(sheet);
  const balls = r.balls.map((b) => {
    const hits = r.hits.filter((h) => h.strike.ball === b.ball);
    return {
      label: source.ballName(b.ball),
      seconds: hits.map((h) => h.onset - r.start),
      offsetsMs: hits.map((h) => h.offsetMs),
    };
  });
  const histogram = offsetHistogram(r.hits.map((h) => h.offsetMs));
  loadTimingPlots().then(
    (plots) => {
      plots.drawOffsets(offsetsBox, { balls, xLabel: uiText('timingSeconds') }, width);
      plots.drawHistogram(histogramBox, { ...histogram, label: uiText('timingHits') }, width);
      offsetsBox.dataset['drawn'] = 'true';
      histogramBox.dataset['drawn'] = 'true';
    },
    (error: unknown) => {
      console.warn('the Timing plots did not load', error);
      setText(sheet, 'timing-status', uiText('timingPlotsFailed'));
    },
  );
}

function isShown(sheet: MenuSheet): boolean {
  const panel = sheet.overlay.querySelector<HTMLElement>('[data-panel="timing"]');
  return !!panel && !panel.hidden && !sheet.overlay.hidden;
}

/** Every text of the tab; the take's figures and plots only while the tab is shown. */
export function renderTimingTab(sheet: MenuSheet, source: TakeSource | null): void {
  for (const [id, key] of textsById) setText(sheet, id, uiText(key));
  if (!isShown(sheet)) return;
  const all = source?.report(null) ?? null;
  const report = source && all ? source.report(followedOf(sheet, all)) : null;
  const filled = byId(sheet, 'timing-report');
  if (filled) filled.hidden = !report;
  if (!source || !all || !report) return setText(sheet, 'timing-summary', uiText('timingEmpty'));
  const mean = report.all.meanMs;
  setText(
    sheet,
    'timing-summary',
    `${uiText('timingTake')} ${report.all.count} ${uiText('timingBeats')}; ` +
      (report.all.count > 0
        ? `${one(Math.abs(mean))} ${uiText(mean < 0 ? 'timingEarly' : 'timingLate')}; `
        : '') +
      `${uiText('timingMissed')} ${report.missed}; ${uiText('timingExtra')} ${report.extra}`,
  );
  renderFollow(sheet, source, all);
  const head = [
    '',
    'timingCount',
    'timingMean',
    'timingSpread',
    'timingMedian',
    'timingDrift',
    'timingMissed',
  ] as const;
  table(
    sheet,
    'timing-balls-table',
    head.map((k) => (k ? uiText(k) : uiText('timingBall'))),
    [
      ...report.balls.map((b) => [source.ballName(b.ball), ...statsCells(b.stats), String(b.missed)]),
      [uiText('timingAll'), ...statsCells(report.all), String(report.missed)],
    ],
  );
  table(
    sheet,
    'timing-bar-table',
    [uiText('timingBeat'), uiText('timingCount'), uiText('timingMean')],
    report.positions.map((p) => [String(p.position + 1), String(p.count), signed(p.meanMs)]),
  );
  const gaps = byId(sheet, 'timing-gap');
  if (gaps) gaps.hidden = !report.gapSplit;
  if (report.gapSplit) {
    table(
      sheet,
      'timing-gap-table',
      [
        '',
        ...(['timingCount', 'timingMean', 'timingSpread', 'timingMedian', 'timingDrift'] as const).map((k) =>
          uiText(k),
        ),
      ],
      [
        [uiText('timingWithClick'), ...statsCells(report.gapSplit.click)],
        [uiText('timingInRests'), ...statsCells(report.gapSplit.gaps)],
      ],
    );
  }
  drawPlots(sheet, source, report);
}

export function wireTimingTab(sheet: MenuSheet, source: TakeSource | null): void {
  // The Journal tab is told of its own showing first; this one after it.
  const before = sheet.tabShown;
  sheet.tabShown = (tab) => {
    before?.(tab);
    if (tab === 'timing') renderTimingTab(sheet, source);
  };
  source?.onTake(() => renderTimingTab(sheet, source));
}
