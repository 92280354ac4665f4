// What the Journal's tab and its view agree on. The view (journal_view.ts, with the plots) is a
// module of its own, loaded only when the Journal is shown; it keeps no copy of the page's state,
// so the texts of the current language are handed to it with each call.

import type { UiTextKey } from '../texts/ui_texts.ts';
import type { MenuSheet } from './menu_state.ts';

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

export interface SpreadPlot {
  /** Each take's start, seconds since the epoch. */
  starts: number[];
  spreads: number[];
  label: string;
}

/** The page's texts, as the view reads them. */
export interface JournalTexts {
  ui(key: UiTextKey): string;
  /** The language dates are written in ("en", "es"). */
  language(): string;
  /** A starter set's displayed name, or undefined for an id no set has. */
  setName(id: string): string | undefined;
}

export interface JournalViewModule {
  /** The summary, the list, each figure with its numbers and its plot, as the journal stands at `now`. */
  renderJournal(sheet: MenuSheet, texts: JournalTexts, now: number): void;
  /** The journal as CSV through the page's file port; the outcome in the status line. */
  exportJournal(sheet: MenuSheet, texts: JournalTexts): Promise<void>;
}
