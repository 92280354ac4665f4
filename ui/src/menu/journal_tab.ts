// The Journal tab: the streak and the week's minutes in one line, the last sessions as a list,
// minutes per day over four weeks and a chosen piece's tempos over time, each drawn as a plot
// (loaded only once the tab is shown) with its numbers beneath as a summary line and a table,
// the journal's CSV saved through the page's file port, and "Erase journal" after a question.

import { journalCsv } from '../journal/journal_csv.ts';
import {
  minutesPerDay,
  piecesPlayed,
  streakDays,
  tempoHistory,
  type DayMinutes,
  type PieceKey,
  type TempoPoint,
} from '../journal/journal_figures.ts';
import {
  sessionTools,
  type JournalSession,
  type Piece,
  type PracticeTool,
} from '../journal/journal_session.ts';
import { starterSets } from '../music/starter_sets.ts';
import { currentLanguage, uiText } from '../texts/localisation.ts';
import type { UiTextKey } from '../texts/ui_texts.ts';
import { loadJournalPlots } from './journal_plots_loader.ts';
import { byId, type MenuSheet } from './menu_state.ts';

/** Days the minutes plot spans. */
const DAYS = 28;
/** Sessions the list shows, newest first. */
const LIST_SIZE = 20;

const textsById: readonly (readonly [string, UiTextKey])[] = [
  ['tab-journal', 'tabJournal'],
  ['journal-last', 'journalLast'],
  ['journal-days-heading', 'journalDaysHeading'],
  ['journal-days-numbers', 'journalNumbers'],
  ['journal-tempo-heading', 'journalTempoHeading'],
  ['journal-tempo-numbers', 'journalNumbers'],
  ['journal-piece-label', 'journalPiece'],
  ['journal-erase-question', 'journalEraseAsk'],
  ['journal-erase-yes', 'journalEraseYes'],
  ['journal-erase-no', 'journalEraseNo'],
  ['journal-export', 'journalExport'],
  ['journal-erase', 'journalErase'],
];

const toolKeys: Record<PracticeTool, UiTextKey> = {
  countIn: 'journalCountIn',
  trainer: 'journalTrainer',
  gap: 'journalGap',
  timer: 'journalTimer',
};

/** Days since the epoch in the player's time zone. */
export function localDay(ms: number): number {
  const d = new Date(ms);
  return Math.floor(Date.UTC(d.getFullYear(), d.getMonth(), d.getDate()) / 86_400_000);
}

/** The local midnight that begins a day counted by `localDay`. */
function dayStart(day: number): number {
  const d = new Date(day * 86_400_000);
  return new Date(d.getUTCFullYear(), d.getUTCMonth(), d.getUTCDate()).getTime();
}

export function pieceName(piece: Pick<Piece, 'kind' | 'name'>): string {
  if (piece.kind === 'scene') return uiText('journalFreeScene');
  if (piece.kind === 'set') {
    const set = starterSets.find((s) => s.id === piece.name);
    return set ? uiText(set.nameKey) : piece.name;
  }
  return piece.name;
}

const pieceValue = (p: PieceKey) => `${p.kind}:${p.name}`;
const bpm = (n: number) => `${n} BPM`;
/** Minutes, or seconds for a session shorter than one. */
const playedText = (seconds: number) => (seconds < 60 ? `${seconds} s` : `${Math.round(seconds / 60)} min`);

function formatter(options: Intl.DateTimeFormatOptions): Intl.DateTimeFormat {
  return new Intl.DateTimeFormat(currentLanguage(), options);
}

function sessionLine(sheet: MenuSheet, s: JournalSession, when: Intl.DateTimeFormat): HTMLLIElement {
  const li = sheet.doc.createElement('li');
  const time = sheet.doc.createElement('span');
  time.className = 'when';
  time.textContent = when.format(s.start);
  const pieces = s.pieces.map((p) => {
    const tempos = p.topTempo > p.startTempo ? `${p.startTempo}–${bpm(p.topTempo)}` : bpm(p.startTempo);
    const parts = p.parts.length ? ` (${p.parts.join(', ')})` : '';
    return `${pieceName(p)}${parts} ${tempos}`;
  });
  const tools = sessionTools(s).map((t) => uiText(toolKeys[t]));
  li.append(time, ` · ${[playedText(s.played), pieces.join(' + '), ...tools].join(' · ')}`);
  return li;
}

function table(sheet: MenuSheet, id: string, head: string[], rows: string[][]): void {
  const el = byId<HTMLTableElement>(sheet, id);
  if (!el) return;
  const doc = sheet.doc;
  const line = (cells: string[], tag: 'th' | 'td') => {
    const tr = doc.createElement('tr');
    for (const text of cells) {
      const cell = doc.createElement(tag);
      cell.textContent = text;
      if (tag === 'th') cell.scope = 'col';
      tr.append(cell);
    }
    return tr;
  };
  const thead = doc.createElement('thead');
  thead.append(line(head, 'th'));
  const tbody = doc.createElement('tbody');
  tbody.append(...rows.map((r) => line(r, 'td')));
  el.replaceChildren(thead, tbody);
}

function setText(sheet: MenuSheet, id: string, text: string): void {
  const el = byId(sheet, id);
  if (el) el.textContent = text;
}

function renderSummary(sheet: MenuSheet, sessions: JournalSession[], today: number): void {
  if (sessions.length === 0) return setText(sheet, 'journal-summary', uiText('journalEmpty'));
  const week = minutesPerDay(sessions, today, 7, localDay).reduce((sum, d) => sum + d.minutes, 0);
  setText(
    sheet,
    'journal-summary',
    `${uiText('journalStreak')} ${streakDays(sessions, today, localDay)} · ${uiText('journalWeek')} ${Math.round(week)}`,
  );
}

function renderDays(sheet: MenuSheet, days: DayMinutes[]): void {
  const dayName = formatter({ weekday: 'short', day: 'numeric', month: 'short' });
  const played = days.filter((d) => d.minutes > 0);
  const total = Math.round(days.reduce((sum, d) => sum + d.minutes, 0));
  setText(
    sheet,
    'journal-days-summary',
    `${uiText('journalTotal')} ${total}; ${uiText('journalDaysPlayed')} ${played.length}/${days.length}`,
  );
  table(
    sheet,
    'journal-days-table',
    [uiText('journalDay'), uiText('journalMinutes')],
    // A tenth of a minute at least: a day played for seconds was played.
    played.map((d) => [
      dayName.format(dayStart(d.day)),
      String(Math.max(0.1, Math.round(d.minutes * 10) / 10)),
    ]),
  );
}

function renderTempo(sheet: MenuSheet, piece: PieceKey | null, points: TempoPoint[]): void {
  if (!piece || points.length === 0) {
    setText(sheet, 'journal-tempo-summary', uiText('journalNoPiece'));
    table(sheet, 'journal-tempo-table', [], []);
    return;
  }
  const tops = points.map((p) => p.topTempo);
  setText(
    sheet,
    'journal-tempo-summary',
    `${pieceName(piece)}: ${uiText('journalSessions')} ${points.length}; ${uiText('journalFirst')} ` +
      `${bpm(tops[0]!)}; ${uiText('journalLatest')} ${bpm(tops.at(-1)!)}; ${uiText('journalBest')} ` +
      bpm(Math.max(...tops)),
  );
  const date = formatter({ day: 'numeric', month: 'short', year: 'numeric' });
  table(
    sheet,
    'journal-tempo-table',
    [uiText('journalDate'), uiText('journalStartTempo'), uiText('journalTopTempo')],
    points.map((p) => [date.format(p.start), String(p.startTempo), String(p.topTempo)]),
  );
}

/** The chosen piece, kept across renders while it is still in the journal. */
function renderPieceChoice(sheet: MenuSheet, pieces: PieceKey[]): PieceKey | null {
  const select = byId<HTMLSelectElement>(sheet, 'journal-piece');
  if (!select) return pieces[0] ?? null;
  const chosen = select.value;
  select.replaceChildren(
    ...pieces.map((p) => {
      const option = sheet.doc.createElement('option');
      option.value = pieceValue(p);
      option.textContent = pieceName(p);
      return option;
    }),
  );
  const kept = pieces.find((p) => pieceValue(p) === chosen) ?? pieces[0] ?? null;
  if (kept) select.value = pieceValue(kept);
  select.disabled = pieces.length === 0;
  return kept;
}

function plotWidth(sheet: MenuSheet): number {
  const panel = sheet.overlay.querySelector<HTMLElement>('[data-panel="journal"]');
  return Math.max(260, Math.min(900, (panel?.clientWidth ?? 360) - 8));
}

function drawPlots(sheet: MenuSheet, days: DayMinutes[], piece: PieceKey | null, points: TempoPoint[]): void {
  const daysBox = byId(sheet, 'journal-days-plot');
  const tempoBox = byId(sheet, 'journal-tempo-plot');
  if (!daysBox || !tempoBox) return;
  const width = plotWidth(sheet);
  loadJournalPlots().then(
    (plots) => {
      plots.drawDays(
        daysBox,
        {
          days: days.map((d) => dayStart(d.day) / 1000),
          minutes: days.map((d) => d.minutes),
          label: uiText('journalMinutes'),
        },
        width,
      );
      daysBox.dataset['drawn'] = 'true';
      if (piece && points.length > 0) {
        plots.drawTempo(
          tempoBox,
          {
            starts: points.map((p) => p.start / 1000),
            startTempos: points.map((p) => p.startTempo),
            topTempos: points.map((p) => p.topTempo),
            startLabel: uiText('journalStartTempo'),
            topLabel: uiText('journalTopTempo'),
          },
          width,
        );
        tempoBox.dataset['drawn'] = 'true';
      } else {
        tempoBox.replaceChildren();
        delete tempoBox.dataset['drawn'];
      }
    },
    (error: unknown) => {
      // Said on the console too, where the host's log shows it.
      console.warn('the Journal plots did not load', error);
      setText(sheet, 'journal-status', uiText('journalPlotsFailed'));
    },
  );
}

function isShown(sheet: MenuSheet): boolean {
  const panel = sheet.overlay.querySelector<HTMLElement>('[data-panel="journal"]');
  return !!panel && !panel.hidden && !sheet.overlay.hidden;
}

/** Every text of the tab; the sessions, figures and plots only while the tab is shown. */
export function renderJournalTab(sheet: MenuSheet, now: number = Date.now()): void {
  for (const [id, key] of textsById) setText(sheet, id, uiText(key));
  if (!isShown(sheet)) return;
  sheet.journal?.sample();
  const sessions = sheet.journal?.sessions() ?? [];
  const today = localDay(now);
  renderSummary(sheet, sessions, today);
  const when = formatter({
    weekday: 'short',
    day: 'numeric',
    month: 'short',
    hour: '2-digit',
    minute: '2-digit',
  });
  byId(sheet, 'journal-list')?.replaceChildren(
    ...sessions
      .slice(-LIST_SIZE)
      .reverse()
      .map((s) => sessionLine(sheet, s, when)),
  );
  const days = minutesPerDay(sessions, today, DAYS, localDay);
  renderDays(sheet, days);
  const piece = renderPieceChoice(sheet, piecesPlayed(sessions));
  const points = piece ? tempoHistory(sessions, piece) : [];
  renderTempo(sheet, piece, points);
  drawPlots(sheet, days, piece, points);
}

function exportName(now: number): string {
  const d = new Date(now);
  const two = (n: number) => String(n).padStart(2, '0');
  return `Pendalo journal ${d.getFullYear()}-${two(d.getMonth() + 1)}-${two(d.getDate())}.csv`;
}

async function exportJournal(sheet: MenuSheet): Promise<void> {
  const sessions = sheet.journal?.sessions() ?? [];
  const csv = journalCsv(sessions, pieceName, (ms) => -new Date(ms).getTimezoneOffset());
  const outcome = await sheet.files.save(exportName(Date.now()), csv);
  if (outcome.ok) setText(sheet, 'journal-status', `${uiText('journalSaved')} ${outcome.name}`);
  else if (!outcome.cancelled) setText(sheet, 'journal-status', uiText('journalSaveFailed'));
}

function askToErase(sheet: MenuSheet, open: boolean): void {
  const ask = byId(sheet, 'journal-erase-ask');
  const erase = byId(sheet, 'journal-erase');
  if (!ask || !erase) return;
  ask.hidden = !open;
  erase.setAttribute('aria-expanded', String(open));
  if (open) byId(sheet, 'journal-erase-no')?.focus();
  else erase.focus();
}

export function wireJournalTab(sheet: MenuSheet): void {
  sheet.tabShown = (tab) => {
    if (tab === 'journal') renderJournalTab(sheet);
  };
  byId(sheet, 'journal-piece')?.addEventListener('change', () => renderJournalTab(sheet));
  byId(sheet, 'journal-export')?.addEventListener('click', () => void exportJournal(sheet));
  byId(sheet, 'journal-erase')?.addEventListener('click', () => {
    setText(sheet, 'journal-status', '');
    askToErase(sheet, byId(sheet, 'journal-erase-ask')?.hidden ?? false);
  });
  byId(sheet, 'journal-erase-no')?.addEventListener('click', () => askToErase(sheet, false));
  byId(sheet, 'journal-erase-yes')?.addEventListener('click', () => {
    sheet.journal?.erase();
    askToErase(sheet, false);
    renderJournalTab(sheet);
    setText(sheet, 'journal-status', uiText('journalErased'));
  });
}
