// The menu sheet's own state and the parts of it every tab touches: finding its elements,
// whether it is shown, closing it and choosing a tab.

import type { StageControls } from '../stage/stage_controls.ts';
import type { MaybeStorage } from '../store/storage_access.ts';

import type { MenuTab } from '../stage/menu_handle.ts';

export type { MenuTab };

/** What the page hands the sheet besides the controls: its document, its storage and its clock. */
export interface MenuEnv {
  document: Document;
  storage: MaybeStorage;
  /** The performance clock in milliseconds, read on each tap of the tap-tempo button. */
  now(): number;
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
  sheet.overlay.hidden = true;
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
  }
  for (const el of sheet.overlay.querySelectorAll<HTMLElement>('.panel')) {
    el.hidden = el.dataset['panel'] !== tab;
  }
}
