// The sheet from the keyboard: opening moves the focus onto the chosen tab, Tab and Shift+Tab
// go round inside the sheet while it is open, and the arrow keys (with Home and End) move
// along the tab row, each tab shown as it is reached. Closing gives the focus back
// (`closeMenu`).

import { selectTab, tabOf, type MenuSheet, type MenuTab } from './menu_state.ts';

const FOCUSABLE = 'button, input, select, textarea, a[href], [tabindex]';

/** Elements the Tab key stops at, in order; hidden panels and rows have no boxes. */
export function tabStops(root: HTMLElement): HTMLElement[] {
  return [...root.querySelectorAll<HTMLElement>(FOCUSABLE)].filter(
    (el) => el.tabIndex >= 0 && !(el as HTMLButtonElement).disabled && el.getClientRects().length > 0,
  );
}

/** Remembers where the focus was and puts it on the selected tab. */
export function focusIntoSheet(sheet: MenuSheet): void {
  const active = sheet.doc.activeElement;
  sheet.opener = active instanceof HTMLElement && active !== sheet.doc.body ? active : null;
  const tab = sheet.overlay.querySelector<HTMLElement>('.tab.active') ?? tabStops(sheet.overlay)[0];
  tab?.focus({ preventScroll: true });
}

/** The tab an arrow key leads to from `index` of `count`, going round at the ends. */
export function tabAfterKey(key: string, index: number, count: number): number | null {
  switch (key) {
    case 'ArrowRight':
      return (index + 1) % count;
    case 'ArrowLeft':
      return (index - 1 + count) % count;
    case 'Home':
      return 0;
    case 'End':
      return count - 1;
    default:
      return null;
  }
}

function moveAlongTabs(sheet: MenuSheet, event: KeyboardEvent, current: HTMLElement): void {
  const tabs = [...sheet.overlay.querySelectorAll<HTMLElement>('.tab')];
  const next = tabAfterKey(event.key, tabs.indexOf(current), tabs.length);
  if (next === null) return;
  event.preventDefault();
  const tab = tabs[next]!;
  selectTab(sheet, tabOf(tab) as MenuTab);
  tab.focus();
}

function keepTabInside(sheet: MenuSheet, event: KeyboardEvent): void {
  const stops = tabStops(sheet.overlay);
  if (stops.length === 0) return;
  const first = stops[0]!;
  const last = stops[stops.length - 1]!;
  const active = sheet.doc.activeElement;
  const outside = !sheet.overlay.contains(active);
  if (event.shiftKey && (outside || active === first)) {
    event.preventDefault();
    last.focus();
  } else if (!event.shiftKey && (outside || active === last)) {
    event.preventDefault();
    first.focus();
  }
}

export function wireMenuFocus(sheet: MenuSheet): void {
  sheet.doc.addEventListener('keydown', (event) => {
    if (sheet.overlay.hidden || event.defaultPrevented) return;
    if (event.ctrlKey || event.altKey || event.metaKey) return;
    const target = event.target as HTMLElement | null;
    if (event.key === 'Tab') keepTabInside(sheet, event);
    else if (target?.classList.contains('tab') && sheet.overlay.contains(target))
      moveAlongTabs(sheet, event, target);
  });
}
