// The menu sheet's own state and the parts of it every tab touches: finding its elements,
// whether it is shown, closing it and choosing a tab.

import type { StageControls } from '../stage/controls/stage_controls.ts';
import type { MaybeStorage } from '../store/storage_access.ts';
import { type FilePort, pageFilePort } from './file_port.ts';
import { pageExportPort, type ExportPort } from './export_targets.ts';

import type { MenuTab } from '../stage/controls/menu_handle.ts';
import { watchQuietChoices, type ChoiceTimers, type QuietChoices } from './quiet_choices.ts';
import type { JournalSource } from '../journal/journal_keeper.ts';
import type { TakeSource } from './take_source.ts';
import type { OwnSoundShelf } from '../store/own_sound_shelf.ts';

export type { MenuTab };

/** What the page hands the sheet besides the controls: its document, its storage and its clock. */
export interface MenuEnv {
  document: Document;
  storage: MaybeStorage;
  /** The performance clock in milliseconds, read on each tap of the tap-tempo button. */
  now(): number;
  /** Looks at the open sheet's lists for choices made without an event. */
  timers: ChoiceTimers;
  /** Where scheme files are saved and opened; the page's own (host or browser) when absent. */
  files?: FilePort;
  /** Where an export's sound file goes; the page's own (host or browser) when absent. */
  exports?: ExportPort;
  /** The practice journal; a page without one shows an empty Journal. */
  journal?: JournalSource;
  /** The takes heard; a page without them shows an empty Timing tab. */
  takes?: TakeSource;
  /** The player's own sounds; a page without them offers none. */
  ownSounds?: OwnSoundShelf;
}

export interface MenuSheet {
  controls: StageControls;
  doc: Document;
  storage: MaybeStorage;
  now(): number;
  /** The overlay that holds the sheet; a detached element when the page lacks it. */
  overlay: HTMLElement;
  /** The working favourites: taken from the stage on opening, handed back after each change. */
  presets: number[];
  /** Recent tap times; kept for the page's life, also while the sheet is closed. */
  taps: number[];
  /** What had the focus when the sheet opened; it gets it back when the sheet closes. */
  opener: HTMLElement | null;
  /** Its lists, watched while it is open for choices made through assistive tools. */
  choices: QuietChoices;
  files: FilePort;
  exports: ExportPort;
  journal: JournalSource | null;
  takes: TakeSource | null;
  ownSounds: OwnSoundShelf | null;
  /** Told each time a tab is chosen, so a tab can draw what it shows only once it is seen. */
  tabShown?: (tab: MenuTab) => void;
}

export function createMenuSheet(controls: StageControls, env: MenuEnv): MenuSheet {
  const doc = env.document;
  const overlay = doc.getElementById('menu') ?? doc.createElement('div');
  return {
    controls,
    doc,
    storage: env.storage,
    now: env.now,
    overlay,
    presets: controls.getPresets(),
    taps: [],
    opener: null,
    choices: watchQuietChoices(overlay, env.timers),
    files: env.files ?? pageFilePort(doc),
    exports: env.exports ?? pageExportPort(doc),
    journal: env.journal ?? null,
    takes: env.takes ?? null,
    ownSounds: env.ownSounds ?? null,
  };
}

export function byId<T extends HTMLElement = HTMLElement>(sheet: MenuSheet, id: string): T | null {
  return sheet.doc.getElementById(id) as T | null;
}

export function isMenuOpen(sheet: MenuSheet): boolean {
  return !sheet.overlay.hidden;
}

/** Everything changed in the sheet was applied and stored already; closing only hides it. */
export function closeMenu(sheet: MenuSheet): void {
  if (sheet.overlay.hidden) return;
  // Focus inside the sheet would be lost with it; focus outside (a corner button) stays put.
  const inside = sheet.overlay.contains(sheet.doc.activeElement);
  sheet.overlay.hidden = true;
  sheet.choices.watch(false);
  const back = sheet.opener;
  sheet.opener = null;
  if (inside && back?.isConnected) back.focus({ preventScroll: true });
}

/** A tab button's tab; one without a data-tab stands for the Tempos tab. */
export function tabOf(el: HTMLElement): string {
  return el.dataset['tab'] || 'tempos';
}

export function selectTab(sheet: MenuSheet, tab: MenuTab): void {
  for (const el of sheet.overlay.querySelectorAll<HTMLElement>('.tab')) {
    const active = tabOf(el) === tab;
    el.classList.toggle('active', active);
    el.setAttribute('aria-selected', String(active));
    // One tab stop for the whole row; the arrow keys move along it.
    el.tabIndex = active ? 0 : -1;
  }
  for (const el of sheet.overlay.querySelectorAll<HTMLElement>('.panel')) {
    el.hidden = el.dataset['panel'] !== tab;
  }
  sheet.tabShown?.(tab);
}
