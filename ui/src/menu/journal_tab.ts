// The Journal tab as the page starts with it: its texts, its buttons, and the question before
// erasing. What it shows (the list, the figures, the plots, the CSV) is the Journal's view, a
// module loaded the first time the tab is shown (journal_view.ts), so the stage's start-up script
// grows by no more than the recorder and this.

import { starterSets } from '../music/starter_sets.ts';
import { currentLanguage, uiText } from '../texts/localisation.ts';
import type { UiTextKey } from '../texts/ui_texts.ts';
import { loadJournalView } from './journal_view_loader.ts';
import type { JournalTexts, JournalViewModule } from './journal_view_types.ts';
import { byId, type MenuSheet } from './menu_state.ts';

const textsById: readonly (readonly [string, UiTextKey])[] = [
  ['tab-journal', 'tabJournal'],
  ['journal-last', 'journalLast'],
  ['journal-days-heading', 'journalDaysHeading'],
  ['journal-days-numbers', 'journalNumbers'],
  ['journal-tempo-heading', 'journalTempoHeading'],
  ['journal-tempo-numbers', 'journalNumbers'],
  ['journal-spread-heading', 'journalSpreadHeading'],
  ['journal-spread-numbers', 'journalNumbers'],
  ['journal-piece-label', 'journalPiece'],
  ['journal-erase-question', 'journalEraseAsk'],
  ['journal-erase-yes', 'journalEraseYes'],
  ['journal-erase-no', 'journalEraseNo'],
  ['journal-export', 'journalExport'],
  ['journal-erase', 'journalErase'],
];

/** The page's texts as the view reads them, in the language in use at each call. */
const texts: JournalTexts = {
  ui: uiText,
  language: currentLanguage,
  setName: (id) => {
    const set = starterSets.find((s) => s.id === id);
    return set ? uiText(set.nameKey) : undefined;
  },
};

function setText(sheet: MenuSheet, id: string, text: string): void {
  const el = byId(sheet, id);
  if (el) el.textContent = text;
}

function isShown(sheet: MenuSheet): boolean {
  const panel = sheet.overlay.querySelector<HTMLElement>('[data-panel="journal"]');
  return !!panel && !panel.hidden && !sheet.overlay.hidden;
}

/** Runs `use` with the view, loaded on first need; a view that does not load is said on the
 *  status line and tried again next time. */
function withView(sheet: MenuSheet, use: (view: JournalViewModule) => unknown): void {
  loadJournalView().then(use, (error: unknown) => {
    // Said on the console too, where the host's log shows it.
    console.warn('the Journal did not load', error);
    setText(sheet, 'journal-status', uiText('journalLoadFailed'));
  });
}

/** Every text of the tab; the sessions, figures and plots only while the tab is shown. */
export function renderJournalTab(sheet: MenuSheet, now: number = Date.now()): void {
  for (const [id, key] of textsById) setText(sheet, id, uiText(key));
  if (!isShown(sheet)) return;
  sheet.journal?.sample();
  withView(sheet, (view) => {
    // The tab may have been left while the view loaded.
    if (isShown(sheet)) view.renderJournal(sheet, texts, now);
  });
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
  byId(sheet, 'journal-export')?.addEventListener('click', () =>
    withView(sheet, (view) => view.exportJournal(sheet, texts)),
  );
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
