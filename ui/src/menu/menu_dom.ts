// Small builders for the menu's cards and fields, so each tab reads as what it shows.

export function element<K extends keyof HTMLElementTagNameMap>(
  doc: Document,
  tag: K,
  className = '',
  text = '',
): HTMLElementTagNameMap[K] {
  const el = doc.createElement(tag);
  if (className) el.className = className;
  if (text) el.textContent = text;
  return el;
}

export function button(
  doc: Document,
  className: string,
  text: string,
  onClick: () => void,
): HTMLButtonElement {
  const el = element(doc, 'button', className, text);
  el.type = 'button';
  el.addEventListener('click', onClick);
  return el;
}

/** A card with its title, and its meta line when given. */
export function card(doc: Document, title: string, meta?: string): HTMLDivElement {
  const el = element(doc, 'div', 'card');
  el.append(element(doc, 'div', 'card-title', title));
  if (meta !== undefined) el.append(element(doc, 'div', 'card-meta', meta));
  return el;
}

export function cardActions(doc: Document, ...buttons: HTMLButtonElement[]): HTMLDivElement {
  const row = element(doc, 'div', 'card-actions');
  row.append(...buttons);
  return row;
}

/** The text standing in for an empty list. */
export function emptyText(doc: Document, text: string): HTMLDivElement {
  return element(doc, 'div', 'empty', text);
}

export interface NumberFieldOptions {
  min: number;
  max: number;
  step?: number | 'any';
  value: number;
  /** Whole numbers bring up the numeric keypad on touch screens. */
  numeric?: boolean;
}

export function numberField(doc: Document, options: NumberFieldOptions): HTMLInputElement {
  const input = element(doc, 'input');
  input.type = 'number';
  input.min = String(options.min);
  input.max = String(options.max);
  input.step = String(options.step ?? 'any');
  if (options.numeric) input.inputMode = 'numeric';
  input.value = String(options.value);
  return input;
}

/** A choice of options given as [value, text], the one equal to `selected` chosen. */
export function choice(
  doc: Document,
  options: readonly (readonly [number, string])[],
  selected: number,
): HTMLSelectElement {
  const select = element(doc, 'select');
  for (const [value, text] of options) {
    const option = element(doc, 'option', '', text);
    option.value = String(value);
    option.selected = value === selected;
    select.append(option);
  }
  return select;
}

/**
 * A labelled row of a card; the whole row is the label, so a press on its text focuses the
 * field. A label around its field would name the field with the label's whole text, the field's
 * value included ("Tempo 120"): a reader would say the value twice and keep a stale one after an
 * edit. The field is named by its label alone and its value is read as its value.
 */
export function fieldRow(doc: Document, label: string, field: HTMLElement): HTMLLabelElement {
  const row = element(doc, 'label', 'field-row');
  field.setAttribute('aria-label', label);
  row.append(element(doc, 'span', 'field-label', label), field);
  return row;
}

/** The numeric value of a field's text; an empty field reads as 0, as a number literal would. */
export function fieldNumber(input: HTMLInputElement): number {
  return Number(input.value);
}
