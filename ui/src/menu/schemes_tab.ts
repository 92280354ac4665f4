// The Schemes tab: save the scene with the working favourites under a name, and reopen or
// delete saved schemes. The list is always rebuilt from the store, so it shows what the store
// holds, also when a write failed.

import { uiText } from '../texts/localisation.ts';
import { button, card, cardActions, emptyText } from './menu_dom.ts';
import { byId, closeMenu, type MenuSheet } from './menu_state.ts';
import { neighbourName, schemeNameToSave } from '../store/scheme_names.ts';
import { deleteScheme, loadSchemes, saveScheme, type Scheme } from '../store/schemes_store.ts';
import { ballCount } from './sets_tab.ts';
import { renderTemposTab } from './tempos_tab.ts';
import { openSchemeFile, saveTextToFile, schemeFileText, takeFile, type FileHooks } from './scheme_files.ts';
import { renderRoutinesList, wireRoutines } from './routines_list.ts';
import { schemeToPlay } from './scheme_play.ts';

export function openScheme(sheet: MenuSheet, scheme: Scheme): void {
  sheet.presets = [...scheme.presets];
  renderTemposTab(sheet);
  // What the scheme carries (its settings, its practice settings) comes back before its balls start.
  sheet.controls.onOpenScheme(schemeToPlay(scheme), scheme.name);
  closeMenu(sheet);
}

function schemeCard(sheet: MenuSheet, scheme: Scheme): HTMLElement {
  const { doc } = sheet;
  const el = card(doc, scheme.name, ballCount(scheme.balls.length));
  const remove = button(doc, 'remove', '\u00D7', () => {
    // No confirmation; the stage keeps showing the name if this was the current set.
    deleteScheme(sheet.storage, scheme.name);
    renderSchemesTab(sheet);
  });
  remove.setAttribute('aria-label', uiText('labelRemoveScheme'));
  const file = button(
    doc,
    'file',
    uiText('fileSave'),
    () => void saveTextToFile(sheet, scheme.name, schemeFileText(sheet, scheme)),
  );
  file.setAttribute('aria-label', uiText('labelSaveSchemeFile'));
  el.append(
    cardActions(
      doc,
      button(doc, 'open', uiText('open'), () => openScheme(sheet, scheme)),
      file,
      remove,
    ),
  );
  return el;
}

export function renderSchemesTab(sheet: MenuSheet): void {
  const grid = byId(sheet, 'config-grid');
  if (!grid) return;
  const schemes = loadSchemes(sheet.storage);
  grid.replaceChildren(
    ...(schemes.length === 0
      ? [emptyText(sheet.doc, uiText('noSchemes'))]
      : schemes.map((scheme) => schemeCard(sheet, scheme))),
  );
  renderRoutinesList(sheet);
}

export function saveCurrentScheme(sheet: MenuSheet): void {
  const field = byId<HTMLInputElement>(sheet, 'config-name');
  const stored = loadSchemes(sheet.storage).map((scheme) => scheme.name);
  const name = schemeNameToSave(field?.value ?? '', uiText('schemeDefault'), stored);
  const { controls } = sheet;
  const settings = {
    musical: controls.getMusical(),
    measure: controls.getMeasure(),
    accent: controls.getAccent(),
  };
  saveScheme(sheet.storage, name, [...sheet.presets], controls.getScene(), Date.now(), {
    settings,
    practice: controls.getPractice(),
  });
  if (field) field.value = '';
  renderSchemesTab(sheet);
}

export function wireSchemesTab(sheet: MenuSheet, fileHooks: FileHooks): void {
  wireRoutines(sheet);
  byId(sheet, 'file-open')?.addEventListener('click', () => void openSchemeFile(sheet, fileHooks));
  sheet.files.listen((file) => void takeFile(sheet, file, fileHooks, true));
  byId(sheet, 'config-save')?.addEventListener('click', () => saveCurrentScheme(sheet));
  // Enter in the name field saves, as the button does; it never submits anything.
  byId(sheet, 'config-name')?.addEventListener('keydown', (event) => {
    if (event.key !== 'Enter' || event.isComposing) return;
    event.preventDefault();
    // A held Enter repeats: only its first press saves, or each repeat saves a "Scheme N".
    if (event.repeat) return;
    saveCurrentScheme(sheet);
  });
}

/** Plays the saved scheme after or before the one on the stage (a pedal's Page Down and Up). */
export function stepSavedScheme(sheet: MenuSheet, direction: 1 | -1): string | null {
  const schemes = loadSchemes(sheet.storage);
  const current = sheet.controls.getCurrentSet();
  const name = neighbourName(
    schemes.map((scheme) => scheme.name),
    current?.type === 'scheme' ? current.name : null,
    direction,
  );
  const scheme = schemes.find((s) => s.name === name);
  if (!scheme) return null;
  openScheme(sheet, scheme);
  return scheme.name;
}
