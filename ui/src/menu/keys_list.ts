// The key list under Settings: what each key does, anywhere on the page and on a focused ball,
// in the current language. The list comes from the stage's own key map.

import { keyGuide, type KeyGuideRow } from '../stage/input/keys.ts';
import { uiText } from '../texts/localisation.ts';
import type { UiTextKey } from '../texts/ui_texts.ts';
import { element } from './menu_dom.ts';
import { byId, type MenuSheet } from './menu_state.ts';

function keyNames(row: KeyGuideRow): string {
  return 'text' in row.keys ? uiText(row.keys.text) : row.keys.same;
}

function group(sheet: MenuSheet, heading: UiTextKey, rows: readonly KeyGuideRow[]): HTMLElement[] {
  const { doc } = sheet;
  const list = element(doc, 'dl', 'key-list');
  for (const row of rows) {
    const line = element(doc, 'div', 'key-row');
    const keys = element(doc, 'dt');
    keys.append(element(doc, 'kbd', '', keyNames(row)));
    line.append(keys, element(doc, 'dd', '', uiText(row.does)));
    list.append(line);
  }
  return [element(doc, 'div', 'key-group', uiText(heading)), list];
}

export function renderKeysList(sheet: MenuSheet): void {
  const title = byId(sheet, 'keys-title');
  if (title) title.textContent = uiText('keysHeading');
  byId(sheet, 'keys-list')?.replaceChildren(
    ...group(sheet, 'keysAnywhere', keyGuide.anywhere),
    ...group(sheet, 'keysOnBall', keyGuide.onBall),
  );
}
