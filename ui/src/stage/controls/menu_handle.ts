// The menu sheet as the stage holds it. The page builds the sheet and hands this back at boot;
// a page built without its menu has none, and then the menu counts as closed.

export type MenuTab = 'scene' | 'tempos' | 'sets' | 'schemes' | 'settings' | 'timing' | 'journal';

export interface MenuHandle {
  isOpen(): boolean;
  /** Rebuilds the sheet's contents from the stage. */
  refreshMenu(): void;
  /** Opens on the given tab with fresh contents. */
  openMenu(tab: MenuTab): void;
  closeMenu(): void;
  /** One tap of the tap-tempo button; the tempo it applied to every ball, if any. */
  tapTempo(): number | null;
  /** Plays the saved scheme after (1) or before (-1) the current one; its name, or null for none. */
  stepScheme?(direction: 1 | -1): string | null;
}
