// The menu sheet: built once at boot with the stage's controls, opened by the stage's two
// corner buttons, closed by its close button, a press beside it, the menu button, or opening a
// set or a scheme. Its contents are rebuilt on every opening, language change and switch of
// musical mode.

import type { MenuHandle } from '../stage/controls/menu_handle.ts';
import type { StageControls } from '../stage/controls/stage_controls.ts';
import { applyMenuTexts } from './menu_texts.ts';
import {
  byId,
  closeMenu,
  createMenuSheet,
  isMenuOpen,
  selectTab,
  tabOf,
  type MenuEnv,
  type MenuSheet,
  type MenuTab,
} from './menu_state.ts';
import { renderSceneTab, wireSceneTab } from './scene_tab.ts';
import { openScheme, renderSchemesTab, stepSavedScheme, wireSchemesTab } from './schemes_tab.ts';
import { renderSetsTab } from './sets_tab.ts';
import { syncSettingsControls, tapTempo, wireSettingsTab } from './settings_tab.ts';
import { renderExportBox, wireExportBox } from './export_dialog.ts';
import { renderKeysList } from './keys_list.ts';
import { focusIntoSheet, wireMenuFocus } from './menu_focus.ts';
import { renderTemposTab, wireTemposTab } from './tempos_tab.ts';
import { renderJournalTab, wireJournalTab } from './journal_tab.ts';
import { renderTimingTab, wireTimingTab } from './timing_tab.ts';

export { applyMenuTexts, closeMenu, selectTab, syncSettingsControls };
export type { MenuEnv, MenuSheet, MenuTab };

/** Rebuilds every text and tab in place; the chosen tab and the open state stay. */
export function refreshMenu(sheet: MenuSheet): void {
  applyMenuTexts(sheet);
  syncSettingsControls(sheet);
  renderSceneTab(sheet);
  renderTemposTab(sheet);
  renderSetsTab(sheet);
  renderSchemesTab(sheet);
  renderExportBox(sheet);
  renderKeysList(sheet);
  renderTimingTab(sheet, sheet.takes);
  renderJournalTab(sheet);
  // What the sheet now shows is the page's own doing, not a choice to pass on.
  sheet.choices.remember();
}

/** Opens on the given tab with fresh contents; the sheet never remembers its last tab. */
export function openMenu(sheet: MenuSheet, tab: MenuTab): void {
  sheet.presets = sheet.controls.getPresets();
  syncSettingsControls(sheet);
  refreshMenu(sheet);
  selectTab(sheet, tab);
  const opening = sheet.overlay.hidden;
  sheet.overlay.hidden = false;
  sheet.choices.watch(true);
  if (opening) focusIntoSheet(sheet);
}

function wireOpeners(sheet: MenuSheet): void {
  byId(sheet, 'menu-toggle')?.addEventListener('click', () => {
    if (isMenuOpen(sheet)) closeMenu(sheet);
    else openMenu(sheet, 'scene');
  });
  byId(sheet, 'sets-toggle')?.addEventListener('click', () => {
    if (!isMenuOpen(sheet)) {
      openMenu(sheet, 'sets');
      return;
    }
    selectTab(sheet, 'sets');
    renderSetsTab(sheet);
  });
  byId(sheet, 'menu-close')?.addEventListener('click', () => closeMenu(sheet));
  // Only a press on the dimmed overlay itself closes; presses inside the sheet reach it first.
  sheet.overlay.addEventListener('pointerdown', (event) => {
    if (event.target === sheet.overlay) closeMenu(sheet);
  });
  for (const tab of sheet.overlay.querySelectorAll<HTMLElement>('.tab')) {
    tab.addEventListener('click', () => selectTab(sheet, tabOf(tab) as MenuTab));
  }
}

export function buildMenu(controls: StageControls, env: MenuEnv): MenuHandle {
  const sheet = createMenuSheet(controls, env);
  wireOpeners(sheet);
  wireSceneTab(sheet);
  wireTemposTab(sheet);
  wireSchemesTab(sheet, {
    playScheme: (scheme) => openScheme(sheet, scheme),
    openOn: (tab) => openMenu(sheet, tab),
    refreshLists: () => renderSchemesTab(sheet),
  });
  wireExportBox(sheet);
  wireSettingsTab(sheet, () => refreshMenu(sheet));
  wireJournalTab(sheet);
  wireTimingTab(sheet, sheet.takes);
  wireMenuFocus(sheet);
  return {
    isOpen: () => isMenuOpen(sheet),
    refreshMenu: () => refreshMenu(sheet),
    openMenu: (tab) => openMenu(sheet, tab),
    closeMenu: () => closeMenu(sheet),
    tapTempo: () => tapTempo(sheet),
    stepScheme: (direction) => stepSavedScheme(sheet, direction),
  };
}
