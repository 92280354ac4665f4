// The Journal as the player reads it: the streak and the week's minutes in one line, the last
// sessions as a list, minutes per day over four weeks, and for a chosen piece its tempos and its
// takes' timing spread over time, each drawn as a plot with its numbers beneath as a summary line
// and a table; and the journal's CSV. Bundled apart with the plots (dist/assets/journal-plots.js)
// and loaded only when the Journal is shown, so the stage's start-up script carries none of it.

import { journalCsv } from '../journal/journal_csv.ts';
import {
  minutesPerDay,
  piecesPlayed,
  spreadHistory,
  streakDays,
  tempoHistory,
  type DayMinutes,
  type PieceKey,
  type SpreadPoint,
  type TempoPoint,
} from '../journal/journal_figures.ts';
import {
  sessionTools,
  type JournalSession,
  type Piece,
  type PracticeTool,
} from '../journal/journal_session.ts';
import type { UiTextKey } from '../texts/ui_texts.ts';
import { drawDays, drawSpread, drawTempo } from './journal_plots.ts';
import type { JournalTexts, JournalViewModule } from './journal_view_types.ts';
import type { MenuSheet } from './menu_state.ts';

/** Days the minutes plot spans. */
const DAYS = 28;
/** Sessions the list shows, newest first. */
const LIST_SIZE = 20;

const toolKeys: Record<PracticeTool, UiTextKey> = {
  countIn: 'journalCountIn',
  trainer: 'journalTrainer',
  gap: 'journalGap',
  timer: 'journalTimer',
};

/** The sheet and the texts of the language in use while one rendering lasts. */
interface View {
  sheet: MenuSheet;
  texts: JournalTexts;
}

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

function pieceName(texts: JournalTexts, piece: Pick<Piece, 'kind' | 'name'>): string {
  if (piece.kind === 'scene') return texts.ui('journalFreeScene');
  if (piece.kind === 'set') return texts.setName(piece.name) ?? piece.name;
  return piece.name;
}

const pieceValue = (p: PieceKey) => `${p.kind}:${p.name}`;
const bpm = (n: number) => `${n} BPM`;
const ms = (n: number) => `${Math.round(n * 10) / 10} ms`;
/** Minutes, or seconds for a session shorter than one. */
const playedText = (seconds: number) => (seconds < 60 ? `${seconds} s` : `${Math.round(seconds / 60)} min`);

function formatter(view: View, options: Intl.DateTimeFormatOptions): Intl.DateTimeFormat {
  return new Intl.DateTimeFormat(view.texts.language(), options);
}

function byId<T extends HTMLElement = HTMLElement>(view: View, id: string): T | null {
  return view.sheet.doc.getElementById(id) as T | null;
}

function setText(view: View, id: string, text: string): void {
  const el = byId(view, id);
  if (el) el.textContent = text;
}

function sessionLine(view: View, s: JournalSession, when: Intl.DateTimeFormat): HTMLLIElement {
  const { doc } = view.sheet;
  const li = doc.createElement('li');
  const time = doc.createElement('span');
  time.className = 'when';
  time.textContent = when.format(s.start);
  const pieces = s.pieces.map((p) => {
    const tempos = p.topTempo > p.startTempo ? `${p.startTempo}–${bpm(p.topTempo)}` : bpm(p.startTempo);
    const parts = p.parts.length ? ` (${p.parts.join(', ')})` : '';
    return `${pieceName(view.texts, p)}${parts} ${tempos}`;
  });
  const tools = sessionTools(s).map((t) => view.texts.ui(toolKeys[t]));
  li.append(time, ` · ${[playedText(s.played), pieces.join(' + '), ...tools].join(' · ')}`);
  return li;
}

function table(view: View, id: string, head: string[], rows: string[][]): void {
  const el = byId<HTMLTableElement>(view, id);
  if (!el) return;
  const doc = view.sheet.doc;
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

function renderSummary(view: View, sessions: JournalSession[], today: number): void {
  const { ui } = view.texts;
  if (sessions.length === 0) return setText(view, 'journal-summary', ui('journalEmpty'));
  const week = minutesPerDay(sessions, today, 7, localDay).reduce((sum, d) => sum + d.minutes, 0);
  setText(
    view,
    'journal-summary',
    `${ui('journalStreak')} ${streakDays(sessions, today, localDay)} · ${ui('journalWeek')} ${Math.round(week)}`,
  );
}

function renderDays(view: View, days: DayMinutes[]): void {
  const { ui } = view.texts;
  const dayName = formatter(view, { weekday: 'short', day: 'numeric', month: 'short' });
  const played = days.filter((d) => d.minutes > 0);
  const total = Math.round(days.reduce((sum, d) => sum + d.minutes, 0));
  setText(
    view,
    'journal-days-summary',
    `${ui('journalTotal')} ${total}; ${ui('journalDaysPlayed')} ${played.length}/${days.length}`,
  );
  table(
    view,
    'journal-days-table',
    [ui('journalDay'), ui('journalMinutes')],
    // A tenth of a minute at least: a day played for seconds was played.
    played.map((d) => [
      dayName.format(dayStart(d.day)),
      String(Math.max(0.1, Math.round(d.minutes * 10) / 10)),
    ]),
  );
}

function renderTempo(view: View, piece: PieceKey | null, points: TempoPoint[]): void {
  const { ui } = view.texts;
  if (!piece || points.length === 0) {
    setText(view, 'journal-tempo-summary', ui('journalNoPiece'));
    table(view, 'journal-tempo-table', [], []);
    return;
  }
  const tops = points.map((p) => p.topTempo);
  setText(
    view,
    'journal-tempo-summary',
    `${pieceName(view.texts, piece)}: ${ui('journalSessions')} ${points.length}; ${ui('journalFirst')} ` +
      `${bpm(tops[0]!)}; ${ui('journalLatest')} ${bpm(tops.at(-1)!)}; ${ui('journalBest')} ` +
      bpm(Math.max(...tops)),
  );
  const date = formatter(view, { day: 'numeric', month: 'short', year: 'numeric' });
  table(
    view,
    'journal-tempo-table',
    [ui('journalDate'), ui('journalStartTempo'), ui('journalTopTempo')],
    points.map((p) => [date.format(p.start), String(p.startTempo), String(p.topTempo)]),
  );
}

function renderSpread(view: View, piece: PieceKey | null, points: SpreadPoint[]): void {
  const { ui } = view.texts;
  if (!piece || points.length === 0) {
    setText(view, 'journal-spread-summary', ui('journalNoTakes'));
    table(view, 'journal-spread-table', [], []);
    return;
  }
  const spreads = points.map((p) => p.spreadMs);
  setText(
    view,
    'journal-spread-summary',
    `${pieceName(view.texts, piece)}: ${ui('journalTakes')} ${points.length}; ${ui('journalFirstSpread')} ` +
      `${ms(spreads[0]!)}; ${ui('journalLatest')} ${ms(spreads.at(-1)!)}; ${ui('journalSteadiest')} ` +
      ms(Math.min(...spreads)),
  );
  const when = formatter(view, {
    day: 'numeric',
    month: 'short',
    year: 'numeric',
    hour: '2-digit',
    minute: '2-digit',
  });
  table(
    view,
    'journal-spread-table',
    [ui('journalDate'), ui('journalBeats'), ui('journalSpread')],
    points.map((p) => [when.format(p.at), String(p.beats), String(Math.round(p.spreadMs * 10) / 10)]),
  );
}

/** The chosen piece, kept across renders while it is still in the journal. */
function renderPieceChoice(view: View, pieces: PieceKey[]): PieceKey | null {
  const select = byId<HTMLSelectElement>(view, 'journal-piece');
  if (!select) return pieces[0] ?? null;
  const chosen = select.value;
  select.replaceChildren(
    ...pieces.map((p) => {
      const option = view.sheet.doc.createElement('option');
      option.value = pieceValue(p);
      option.textContent = pieceName(view.texts, p);
      return option;
    }),
  );
  const kept = pieces.find((p) => pieceValue(p) === chosen) ?? pieces[0] ?? null;
  if (kept) select.value = pieceValue(kept);
  select.disabled = pieces.length === 0;
  return kept;
}

function plotWidth(view: View): number {
  const panel = view.sheet.overlay.querySelector<HTMLElement>('[data-panel="journal"]');
  return Math.max(260, Math.min(900, (panel?.clientWidth ?? 360) - 8));
}

/** Draws `draw` into the box when there is something to draw; an empty box otherwise. */
function plotInto(view: View, id: string, draw: ((box: HTMLElement) => void) | null): void {
  const box = byId(view, id);
  if (!box) return;
  if (draw) {
    draw(box);
    box.dataset['drawn'] = 'true';
  } else {
    box.replaceChildren();
    delete box.dataset['drawn'];
  }
}

function drawPlots(view: View, days: DayMinutes[], tempos: TempoPoint[], spreads: SpreadPoint[]): void {
  const { ui } = view.texts;
  const width = plotWidth(view);
  const seconds = (msSinceEpoch: number) => msSinceEpoch / 1000;
  plotInto(view, 'journal-days-plot', (box) =>
    drawDays(
      box,
      {
        days: days.map((d) => seconds(dayStart(d.day))),
        minutes: days.map((d) => d.minutes),
        label: ui('journalMinutes'),
      },
      width,
    ),
  );
  plotInto(
    view,
    'journal-tempo-plot',
    tempos.length === 0
      ? null
      : (box) =>
          drawTempo(
            box,
            {
              starts: tempos.map((p) => seconds(p.start)),
              startTempos: tempos.map((p) => p.startTempo),
              topTempos: tempos.map((p) => p.topTempo),
              startLabel: ui('journalStartTempo'),
              topLabel: ui('journalTopTempo'),
            },
            width,
          ),
  );
  plotInto(
    view,
    'journal-spread-plot',
    spreads.length === 0
      ? null
      : (box) =>
          drawSpread(
            box,
            {
              starts: spreads.map((p) => seconds(p.at)),
              spreads: spreads.map((p) => p.spreadMs),
              label: ui('journalSpread'),
            },
            width,
          ),
  );
}

export const renderJournal: JournalViewModule['renderJournal'] = (sheet, texts, now) => {
  const view: View = { sheet, texts };
  const sessions = sheet.journal?.sessions() ?? [];
  const today = localDay(now);
  renderSummary(view, sessions, today);
  const when = formatter(view, {
    weekday: 'short',
    day: 'numeric',
    month: 'short',
    hour: '2-digit',
    minute: '2-digit',
  });
  byId(view, 'journal-list')?.replaceChildren(
    ...sessions
      .slice(-LIST_SIZE)
      .reverse()
      .map((s) => sessionLine(view, s, when)),
  );
  const days = minutesPerDay(sessions, today, DAYS, localDay);
  renderDays(view, days);
  const piece = renderPieceChoice(view, piecesPlayed(sessions));
  const tempos = piece ? tempoHistory(sessions, piece) : [];
  renderTempo(view, piece, tempos);
  const spreads = piece ? spreadHistory(sessions, piece) : [];
  renderSpread(view, piece, spreads);
  drawPlots(view, days, tempos, spreads);
};

function exportName(now: number): string {
  const d = new Date(now);
  const two = (n: number) => String(n).padStart(2, '0');
  return `Pendalo journal ${d.getFullYear()}-${two(d.getMonth() + 1)}-${two(d.getDate())}.csv`;
}

export const exportJournal: JournalViewModule['exportJournal'] = async (sheet, texts) => {
  const view: View = { sheet, texts };
  const sessions = sheet.journal?.sessions() ?? [];
  const csv = journalCsv(
    sessions,
    (p) => pieceName(texts, p),
    (at) => -new Date(at).getTimezoneOffset(),
  );
  const outcome = await sheet.files.save(exportName(Date.now()), csv);
  if (outcome.ok) setText(view, 'journal-status', `${texts.ui('journalSaved')} ${outcome.name}`);
  else if (!outcome.cancelled) setText(view, 'journal-status', texts.ui('journalSaveFailed'));
};
