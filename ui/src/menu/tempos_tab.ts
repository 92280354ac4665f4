// The Tempos tab: the favourite tempos edited in place, and in musical mode the classic scale,
// whose buttons give every ball one tempo. Every change of the list is handed back to the
// stage at once, which stores it.

import { uiText } from '../texts/localisation.ts';
import { button, element, emptyText, fieldNumber, numberField } from './menu_dom.ts';
import { byId, type MenuSheet } from './menu_state.ts';
import { resetPresets } from '../store/presets_store.ts';
import { clampPresetTempo, tempoMarkName, tempoMarks } from '../music/tempo_marks.ts';
import { TEMPO_MAX, TEMPO_MIN } from '../shared/ranges.ts';

/** What "+ Add tempo" appends, also when the list holds it already. */
const ADDED_TEMPO = 120;

function handBack(sheet: MenuSheet): void {
  sheet.controls.onPresets([...sheet.presets]);
}

function presetCard(sheet: MenuSheet, index: number): HTMLElement {
  const { doc } = sheet;
  const field = numberField(doc, {
    min: TEMPO_MIN,
    max: TEMPO_MAX,
    step: 1,
    value: sheet.presets[index]!,
    numeric: true,
  });
  field.setAttribute('aria-label', uiText('tempoUnit'));
  // The entry keeps its place: the list is only sorted when read back at the next start.
  field.addEventListener('change', () => {
    const tempo = clampPresetTempo(fieldNumber(field));
    field.value = String(tempo);
    sheet.presets[index] = tempo;
    handBack(sheet);
  });
  const remove = button(doc, 'remove', '\u00D7', () => {
    sheet.presets.splice(index, 1);
    renderTemposTab(sheet);
    handBack(sheet);
  });
  remove.setAttribute('aria-label', uiText('labelRemoveTempo'));
  const row = element(doc, 'div', 'field-row');
  row.append(field, element(doc, 'span', 'unit', uiText('tempoUnit')), remove);
  const el = element(doc, 'div', 'card tempo-card');
  el.append(row);
  return el;
}

/** "120 · Allegretto": the mark, a middle dot and its Italian name. */
export function scaleLabel(mark: number): string {
  return `${mark} \u00B7 ${tempoMarkName(mark)}`;
}

function scaleButtons(sheet: MenuSheet): HTMLElement[] {
  const hint = element(sheet.doc, 'div', 'panel-hint', uiText('scaleHint'));
  const marks = tempoMarks.map((mark) =>
    button(sheet.doc, 'scale-btn', scaleLabel(mark), () => {
      // The controls's tap-tempo callback is the stage's one way to give every ball a tempo.
      sheet.controls.onTapTempo(mark);
    }),
  );
  return [hint, ...marks];
}

export function renderTemposTab(sheet: MenuSheet): void {
  const grid = byId(sheet, 'tempo-grid');
  if (!grid) return;
  const favourites =
    sheet.presets.length === 0
      ? [emptyText(sheet.doc, uiText('noTempos'))]
      : sheet.presets.map((_, i) => presetCard(sheet, i));
  grid.replaceChildren(...favourites, ...(sheet.controls.getMusical() ? scaleButtons(sheet) : []));
}

export function wireTemposTab(sheet: MenuSheet): void {
  byId(sheet, 'tempo-add')?.addEventListener('click', () => {
    sheet.presets.push(ADDED_TEMPO);
    renderTemposTab(sheet);
    handBack(sheet);
  });
  byId(sheet, 'preset-reset')?.addEventListener('click', () => {
    sheet.presets = resetPresets(sheet.storage);
    renderTemposTab(sheet);
    handBack(sheet);
  });
}
