// The Settings row "Sound offset": a slider that draws the picture earlier or later than the
// sound, for players whose output (wireless headphones, external gear) is heard late. It acts
// while it moves, so the player can match ball and beat by eye and ear.

import { byId, type MenuSheet } from './menu_state.ts';

/** "+100 ms", "0 ms", "-35 ms". */
export function offsetText(ms: number): string {
  return `${ms > 0 ? '+' : ''}${ms} ms`;
}

function showValue(sheet: MenuSheet, ms: number): void {
  const value = byId(sheet, 'offset-value');
  if (value) value.textContent = offsetText(ms);
}

export function syncOffsetRow(sheet: MenuSheet): void {
  const ms = sheet.controls.getSoundOffset();
  const slider = byId<HTMLInputElement>(sheet, 'offset-input');
  if (slider) slider.value = String(ms);
  showValue(sheet, ms);
}

export function wireOffsetRow(sheet: MenuSheet): void {
  const slider = byId<HTMLInputElement>(sheet, 'offset-input');
  slider?.addEventListener('input', () => {
    const ms = Number(slider.value);
    if (!Number.isFinite(ms)) return;
    sheet.controls.onSoundOffsetChange(ms);
    showValue(sheet, sheet.controls.getSoundOffset());
  });
}
