// The instrument picker: a named group of buttons choosing the material of new balls. It
// remembers whether the user left it open; closing it by choosing does not count as leaving it
// closed.

import { MATERIAL_COUNT } from '../../sound/materials.ts';

export interface PickerDeps {
  getMaterial(): number;
  /** Normalises, makes it the current material and stores it. */
  setMaterial(index: number): void;
  materialName(index: number): string;
  storeOpen(flag: boolean): void;
  /** The player's own sounds, offered after the built-ins. */
  ownSounds?(): { id: string; name: string }[];
  /** The own sound new balls strike, or null. */
  getSound?(): string | null;
  /** null goes back to the material. */
  setSound?(id: string | null): void;
}

export interface Picker {
  rebuild(): void;
  isOpen(): boolean;
  /** Closes it as its toggle does; focus inside it goes back to the toggle. */
  close(): void;
}

export function wirePicker(
  toggle: HTMLElement,
  container: HTMLElement,
  deps: PickerDeps,
  open: boolean,
): Picker {
  const doc = container.ownerDocument;
  // The toggle says whether the list it controls is showing, as a disclosure button does.
  toggle.setAttribute('aria-controls', container.id);
  const show = (flag: boolean) => {
    container.hidden = !flag;
    toggle.setAttribute('aria-expanded', String(flag));
  };
  const rebuild = () => {
    const own = deps.ownSounds?.() ?? [];
    const sound = deps.getSound?.() ?? null;
    const chosen = own.some((s) => s.id === sound) ? sound : null;
    const current = chosen === null ? deps.getMaterial() : -1;
    const button = (name: string, pressed: boolean, choose: () => void) => {
      const b = doc.createElement('button');
      b.type = 'button';
      b.className = pressed ? 'tool active' : 'tool';
      b.setAttribute('aria-pressed', String(pressed));
      b.textContent = name;
      b.addEventListener('click', () => {
        choose();
        rebuild();
        show(false);
      });
      return b;
    };
    const buttons: HTMLElement[] = [];
    for (let i = 0; i < MATERIAL_COUNT; i++) {
      buttons.push(
        button(deps.materialName(i), i === current, () => {
          deps.setMaterial(i);
          deps.setSound?.(null);
        }),
      );
    }
    for (const s of own) buttons.push(button(s.name, s.id === chosen, () => deps.setSound?.(s.id)));
    container.replaceChildren(...buttons);
  };
  const close = () => {
    const hadFocus = container.contains(doc.activeElement);
    show(false);
    deps.storeOpen(false);
    if (hadFocus) toggle.focus();
  };
  toggle.addEventListener('click', () => {
    if (container.hidden) {
      rebuild();
      show(true);
      deps.storeOpen(true);
    } else close();
  });
  rebuild();
  show(open);
  return { rebuild, isOpen: () => !container.hidden, close };
}
