// The Sets tab: one card per starter set. Opening one replaces the scene and closes the sheet.

import { uiText } from '../texts/localisation.ts';
import { button, card, cardActions } from './menu_dom.ts';
import { byId, closeMenu, type MenuSheet } from './menu_state.ts';
import { starterSets } from '../music/starter_sets.ts';

/** "5 balls": the word is never made singular, so one ball reads "1 balls". */
export function ballCount(count: number): string {
  return `${count} ${uiText('balls')}`;
}

export function renderSetsTab(sheet: MenuSheet): void {
  const grid = byId(sheet, 'sets-grid');
  if (!grid) return;
  grid.replaceChildren(
    ...starterSets.map((set) => {
      const el = card(sheet.doc, uiText(set.nameKey), ballCount(set.balls.length));
      el.append(
        cardActions(
          sheet.doc,
          button(sheet.doc, 'open', uiText('open'), () => {
            sheet.controls.onOpenSet(set);
            closeMenu(sheet);
          }),
        ),
      );
      return el;
    }),
  );
}
