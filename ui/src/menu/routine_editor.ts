// Making and editing a routine under the Schemes tab: its name, its parts (a saved scheme each,
// with its length in bars or minutes or open, and its tempo percent), their order, and loop. The
// editor works on a draft; Save stores it in place of the routine it began from, so nothing is
// stored until then. A part whose scheme is gone stays in the draft, marked missing.

import { uiText } from '../texts/localisation.ts';
import type { UiTextKey } from '../texts/ui_texts.ts';
import { freeName } from '../store/scheme_names.ts';
import {
  PART_BARS_MAX,
  PART_MINUTES_MAX,
  PART_TEMPO_DEFAULT,
  PART_TEMPO_MAX,
  PART_TEMPO_MIN,
  partTimingFromRecord,
  type PartLength,
} from '../store/routine_parts.ts';
import { loadRoutines, saveRoutine, type Routine, type RoutinePart } from '../store/routines_store.ts';
import { loadSchemes } from '../store/schemes_store.ts';
import { button, element, numberField } from './menu_dom.ts';
import { byId, type MenuSheet } from './menu_state.ts';

interface Draft {
  /** The stored routine it replaces on Save; null for a new one. */
  from: string | null;
  routine: Routine;
  /** Redraws the lists once the draft was saved. */
  saved(): void;
}

const drafts = new WeakMap<MenuSheet, Draft>();

type LengthKind = PartLength['kind'];
const lengthKinds: readonly (readonly [LengthKind, UiTextKey])[] = [
  ['bars', 'partBars'],
  ['minutes', 'partMinutes'],
  ['open', 'partOpen'],
];

/** A part's length after a change of kind or count, checked as stored parts are. */
export function lengthOf(kind: LengthKind, count: number): PartLength {
  if (kind === 'open') return { kind: 'open' };
  return partTimingFromRecord({ [kind]: count }).length;
}

function countOf(length: PartLength): number {
  if (length.kind === 'bars') return length.bars;
  if (length.kind === 'minutes') return length.minutes;
  return 4;
}

/** Moves item `from` by `by` places; the list as it was when that leaves it. */
export function moved<T>(list: readonly T[], from: number, by: number): T[] {
  const to = from + by;
  if (from < 0 || from >= list.length || to < 0 || to >= list.length) return [...list];
  const out = [...list];
  const [item] = out.splice(from, 1);
  out.splice(to, 0, item!);
  return out;
}

function labelled(doc: Document, text: string, control: HTMLElement): HTMLLabelElement {
  const label = element(doc, 'label', 'field-row');
  label.append(element(doc, 'span', 'field-label', text), control);
  return label;
}

function schemeChoice(sheet: MenuSheet, current: string, names: readonly string[]): HTMLSelectElement {
  const select = element(sheet.doc, 'select', 'part-scheme');
  const listed = names.includes(current) ? names : [current, ...names];
  for (const name of listed) {
    const missing = !names.includes(name);
    const option = element(sheet.doc, 'option', '', missing ? `${name} (${uiText('partMissing')})` : name);
    option.value = name;
    option.selected = name === current;
    select.append(option);
  }
  return select;
}

function partRow(sheet: MenuSheet, draft: Draft, index: number, names: readonly string[]): HTMLElement {
  const { doc } = sheet;
  const part = draft.routine.parts[index]!;
  const count = draft.routine.parts.length;
  const row = element(doc, 'div', 'card part-row');
  row.dataset.part = String(index);
  row.setAttribute('role', 'group');
  const title = `${uiText('routinePart')} ${index + 1}/${count}`;
  row.setAttribute('aria-label', title);
  const missing = !names.includes(part.scheme);
  row.append(element(doc, 'div', 'card-title', missing ? `${title} · ${uiText('partMissing')}` : title));

  const scheme = schemeChoice(sheet, part.scheme, names);
  scheme.addEventListener('change', () => {
    part.scheme = scheme.value;
    renderEditor(sheet, `[data-part="${index}"] .part-scheme`);
  });
  const kind = element(doc, 'select', 'part-kind');
  for (const [value, text] of lengthKinds) {
    const option = element(doc, 'option', '', uiText(text));
    option.value = value;
    option.selected = part.length.kind === value;
    kind.append(option);
  }
  const countField = numberField(doc, {
    min: 1,
    max: part.length.kind === 'minutes' ? PART_MINUTES_MAX : PART_BARS_MAX,
    step: 1,
    value: countOf(part.length),
    numeric: true,
  });
  countField.className = 'part-count';
  countField.setAttribute('aria-label', uiText(part.length.kind === 'minutes' ? 'partMinutes' : 'partBars'));
  countField.hidden = part.length.kind === 'open';
  kind.addEventListener('change', () => {
    part.length = lengthOf(kind.value as LengthKind, Number(countField.value));
    renderEditor(sheet, `[data-part="${index}"] .part-kind`);
  });
  countField.addEventListener('change', () => {
    part.length = lengthOf(part.length.kind, Number(countField.value));
    countField.value = String(countOf(part.length));
  });
  const tempo = numberField(doc, {
    min: PART_TEMPO_MIN,
    max: PART_TEMPO_MAX,
    step: 1,
    value: part.tempo,
    numeric: true,
  });
  tempo.className = 'part-tempo';
  tempo.addEventListener('change', () => {
    part.tempo = partTimingFromRecord({ tempo: Number(tempo.value) }).tempo;
    tempo.value = String(part.tempo);
  });
  const length = element(doc, 'div', 'field-row');
  length.append(element(doc, 'span', 'field-label', uiText('partLength')), kind, countField);
  kind.setAttribute('aria-label', uiText('partLength'));

  const shift = (by: number, cls: string, other: string) => () => {
    draft.routine.parts = moved(draft.routine.parts, index, by);
    const to = Math.min(Math.max(index + by, 0), count - 1);
    // At the end of the list its own button is disabled: the other one of the row takes over.
    renderEditor(sheet, [`[data-part="${to}"] .${cls}:enabled`, `[data-part="${to}"] .${other}`]);
  };
  const up = button(doc, 'part-up', '↑', shift(-1, 'part-up', 'part-down'));
  up.setAttribute('aria-label', uiText('partUp'));
  up.disabled = index === 0;
  const down = button(doc, 'part-down', '↓', shift(1, 'part-down', 'part-up'));
  down.setAttribute('aria-label', uiText('partDown'));
  down.disabled = index === count - 1;
  const remove = button(doc, 'remove part-remove', '\u00D7', () => {
    draft.routine.parts.splice(index, 1);
    renderEditor(sheet, '.routine-add');
  });
  remove.setAttribute('aria-label', uiText('partRemove'));
  const actions = element(doc, 'div', 'card-actions');
  actions.append(up, down, remove);
  row.append(
    labelled(doc, uiText('partScheme'), scheme),
    length,
    labelled(doc, uiText('partTempo'), tempo),
    actions,
  );
  return row;
}

function closeEditor(sheet: MenuSheet): void {
  drafts.delete(sheet);
  const box = byId(sheet, 'routine-editor');
  if (box) {
    box.hidden = true;
    box.replaceChildren();
  }
  const opener = byId(sheet, 'routine-new');
  if (opener) opener.hidden = false;
}

function saveDraft(sheet: MenuSheet, draft: Draft): void {
  const others = loadRoutines(sheet.storage)
    .map((r) => r.name)
    .filter((name) => name !== draft.from);
  const typed = draft.routine.name.trim() || uiText('routineDefault');
  // Saving never replaces another routine the player keeps: a taken name gets a number.
  const name = freeName(typed, others);
  saveRoutine(sheet.storage, { ...draft.routine, name }, draft.from ?? name);
  closeEditor(sheet);
  draft.saved();
  byId(sheet, 'routine-new')?.focus();
}

/** Draws the open draft; the first control `focus` finds gets the focus afterwards. */
export function renderEditor(sheet: MenuSheet, focus: string | readonly string[] = []): void {
  const draft = drafts.get(sheet);
  const box = byId(sheet, 'routine-editor');
  if (!draft || !box) return;
  const { doc } = sheet;
  const names = loadSchemes(sheet.storage).map((s) => s.name);
  const name = element(doc, 'input', 'routine-name');
  name.type = 'text';
  name.maxLength = 40;
  name.autocomplete = 'off';
  name.value = draft.routine.name;
  name.placeholder = uiText('routineDefault');
  name.addEventListener('input', () => (draft.routine.name = name.value));
  const loop = element(doc, 'input', 'routine-loop');
  loop.type = 'checkbox';
  loop.checked = draft.routine.loop;
  loop.addEventListener('change', () => (draft.routine.loop = loop.checked));
  const loopRow = element(doc, 'label', 'toggle-row');
  loopRow.append(loop, element(doc, 'span', '', uiText('routineLoop')));
  const parts = element(doc, 'div', 'grid routine-parts');
  parts.append(...draft.routine.parts.map((_, i) => partRow(sheet, draft, i, names)));
  const add = button(doc, 'routine-add', uiText('routineAddPart'), () => {
    const part: RoutinePart = {
      scheme: names[0]!,
      length: { kind: 'bars', bars: 4 },
      tempo: PART_TEMPO_DEFAULT,
    };
    draft.routine.parts.push(part);
    renderEditor(sheet, `[data-part="${draft.routine.parts.length - 1}"] .part-scheme`);
  });
  add.disabled = names.length === 0;
  const save = button(doc, 'open routine-save', uiText('save'), () => saveDraft(sheet, draft));
  const cancel = button(doc, 'routine-cancel', uiText('routineCancel'), () => {
    closeEditor(sheet);
    byId(sheet, 'routine-new')?.focus();
  });
  const actions = element(doc, 'div', 'card-actions');
  actions.append(save, cancel);
  box.replaceChildren(labelled(doc, uiText('routineName'), name), loopRow, parts, add, actions);
  box.hidden = false;
  const opener = byId(sheet, 'routine-new');
  if (opener) opener.hidden = true;
  // The page's own redraw is no choice made through an assistive tool.
  sheet.choices.remember();
  for (const selector of typeof focus === 'string' ? [focus] : focus) {
    const target = box.querySelector<HTMLElement>(selector);
    if (!target) continue;
    target.focus();
    break;
  }
}

/** Opens the editor on a copy of `routine`, or on a new one. */
export function editRoutine(sheet: MenuSheet, routine: Routine | null, saved: () => void): void {
  const copy: Routine = routine
    ? { ...routine, parts: routine.parts.map((p) => ({ ...p, length: { ...p.length } })) }
    : { name: '', parts: [], loop: false };
  drafts.set(sheet, { from: routine?.name ?? null, routine: copy, saved });
  renderEditor(sheet, '.routine-name');
}
