// The Schemes tab: save the scene with the working favourites under a name, and reopen or
// delete saved schemes. The list is always rebuilt from the store, so it shows what the store
// holds, also when a write failed.

import { uiText } from '../texts/localisation.ts';
import { button, card, cardActions, emptyText } from './menu_dom.ts';
import { byId, closeMenu, type MenuSheet } from './menu_state.ts';
import { schemeNameToSave } from '../store/scheme_names.ts';
import { deleteScheme, loadSchemes, saveScheme, type Scheme } from '../store/schemes_store.ts';
import { ballCount } from './sets_tab.ts';
import { renderTemposTab } from './tempos_tab.ts';

function openScheme(sheet: MenuSheet, scheme: Scheme): void {
  sheet.presets = [...scheme.presets];
  renderTemposTab(sheet);
  // A scheme saved with practice settings brings them back before its balls start.
  if (scheme.practice) sheet.controls.onPracticeChange(scheme.practice);
  sheet.controls.onLoadConfig(
    [...scheme.presets],
    scheme.balls.map((entry) => ({ ...entry })),
    scheme.name,
  );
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
  el.append(
    cardActions(
      doc,
      button(doc, 'open', uiText('open'), () => openScheme(sheet, scheme)),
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
}

export function saveCurrentScheme(sheet: MenuSheet): void {
  const field = byId<HTMLInputElement>(sheet, 'config-name');
  const stored = loadSchemes(sheet.storage).map((scheme) => scheme.name);
  const name = schemeNameToSave(field?.value ?? '', uiText('schemeDefault'), stored);
  saveScheme(
    sheet.storage,
    name,
    [...sheet.presets],
    sheet.controls.getScene(),
    Date.now(),
    sheet.controls.getPractice(),
  );
  if (field) field.value = '';
  renderSchemesTab(sheet);
}

export function wireSchemesTab(sheet: MenuSheet): void {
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
