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
    const current = deps.getMaterial();
    const buttons: HTMLElement[] = [];
    for (let i = 0; i < MATERIAL_COUNT; i++) {
      const b = doc.createElement('button');
      b.type = 'button';
      b.className = i === current ? 'tool active' : 'tool';
      b.setAttribute('aria-pressed', String(i === current));
      b.textContent = deps.materialName(i);
      b.addEventListener('click', () => {
        deps.setMaterial(i);
        rebuild();
        show(false);
      });
      buttons.push(b);
    }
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
