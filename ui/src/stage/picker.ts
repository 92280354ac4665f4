// The instrument picker: a column of buttons choosing the material of new balls. It remembers
// whether the user left it open; closing it by choosing does not count as leaving it closed.

import { MATERIAL_COUNT } from '../sound/materials.ts';

export interface PickerDeps {
  getMaterial(): number;
  /** Normalises, makes it the current material and stores it. */
  setMaterial(index: number): void;
  materialName(index: number): string;
  storeOpen(flag: boolean): void;
}

export interface Picker {
  rebuild(): void;
}

export function wirePicker(
  toggle: HTMLElement,
  container: HTMLElement,
  deps: PickerDeps,
  open: boolean,
): Picker {
  const doc = container.ownerDocument;
  const rebuild = () => {
    const current = deps.getMaterial();
    const buttons: HTMLElement[] = [];
    for (let i = 0; i < MATERIAL_COUNT; i++) {
      const b = doc.createElement('button');
      b.type = 'button';
      b.className = i === current ? 'tool active' : 'tool';
      b.textContent = deps.materialName(i);
      b.addEventListener('click', () => {
        deps.setMaterial(i);
        rebuild();
        container.hidden = true;
      });
      buttons.push(b);
    }
    container.replaceChildren(...buttons);
  };
  toggle.addEventListener('click', () => {
    if (container.hidden) {
      rebuild();
      container.hidden = false;
      deps.storeOpen(true);
    } else {
      container.hidden = true;
      deps.storeOpen(false);
    }
  });
  rebuild();
  container.hidden = !open;
  return { rebuild };
}
