// The Settings tab: each control hands its value to the stage, which holds and stores it; the
// language is set here. Musical mode shows its three rows (beats per bar, accent, tap tempo).

import type { AccentStyle } from '../stage/scene/services.ts';
import { setLanguage } from '../store/language_store.ts';
import { fieldNumber } from './menu_dom.ts';
import { byId, type MenuSheet } from './menu_state.ts';
import { recordTap } from '../music/tap_tempo.ts';
import { syncOffsetRow, wireOffsetRow } from './sound_offset_row.ts';
import { syncPracticeSection, wirePracticeSection } from './practice_section.ts';

const musicalRows = ['musical-options', 'accent-row', 'tap-row'] as const;
const accentStyles: readonly string[] = ['ring', 'soft', 'off'] satisfies AccentStyle[];

function showMusicalRows(sheet: MenuSheet, on: boolean): void {
  for (const id of musicalRows) {
    const row = byId(sheet, id);
    if (row) row.hidden = !on;
  }
}

/** The controls show the stage's settings, as when the sheet opens. */
export function syncSettingsControls(sheet: MenuSheet): void {
  const { controls } = sheet;
  const check = (id: string, on: boolean) => {
    const box = byId<HTMLInputElement>(sheet, id);
    if (box) box.checked = on;
  };
  check('show-tempo', controls.getShowTempo());
  check('haptics', controls.getHaptics());
  check('musical-mode', controls.getMusical());
  const measure = byId<HTMLInputElement>(sheet, 'measure-input');
  if (measure) measure.value = String(controls.getMeasure());
  const accent = byId<HTMLSelectElement>(sheet, 'accent-select');
  if (accent) accent.value = controls.getAccent();
  showMusicalRows(sheet, controls.getMusical());
  syncOffsetRow(sheet);
  syncPracticeSection(sheet);
}

/** One tap: after three within 2.5 s every tap applies the mean interval to every ball. */
export function tapTempo(sheet: MenuSheet): number | null {
  const { times, bpm } = recordTap(sheet.taps, sheet.now());
  sheet.taps = times;
  if (bpm !== null) sheet.controls.onTapTempo(bpm);
  return bpm;
}

function onChange<T extends HTMLElement>(sheet: MenuSheet, id: string, handle: (el: T) => void): void {
  const el = byId<T>(sheet, id);
  el?.addEventListener('change', () => handle(el));
}

/** `refreshMenu` rebuilds the whole sheet, which a language change needs. */
export function wireSettingsTab(sheet: MenuSheet, refreshMenu: () => void): void {
  const { controls } = sheet;
  onChange<HTMLInputElement>(sheet, 'show-tempo', (box) => controls.onShowTempoChange(box.checked));
  onChange<HTMLInputElement>(sheet, 'haptics', (box) => controls.onHapticsChange(box.checked));
  onChange<HTMLInputElement>(sheet, 'musical-mode', (box) => {
    controls.onMusicalChange(box.checked);
    showMusicalRows(sheet, box.checked);
  });
  // The field keeps what was typed; the accepted value shows when the sheet is next built.
  // Text that is no number ("-", "e", "1e") reads as an empty field, which would mean 1: the
  // field's validity tells the two apart.
  onChange<HTMLInputElement>(sheet, 'measure-input', (field) => {
    if (field.validity?.badInput) return;
    const value = fieldNumber(field);
    if (Number.isFinite(value)) controls.onMeasureChange(value);
  });
  onChange<HTMLSelectElement>(sheet, 'accent-select', (select) => {
    if (accentStyles.includes(select.value)) controls.onAccentChange(select.value as AccentStyle);
  });
  byId(sheet, 'tap-tempo')?.addEventListener('click', () => tapTempo(sheet));
  wireOffsetRow(sheet);
  wirePracticeSection(sheet);
  onChange<HTMLSelectElement>(sheet, 'lang-select', (select) => {
    setLanguage(sheet.storage, select.value === 'es' ? 'es' : 'en');
    refreshMenu();
    controls.onLanguageChange();
  });
}
