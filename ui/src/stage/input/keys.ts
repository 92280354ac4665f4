// The keyboard's map: which key does what, as a pure function of the key, the element that has
// focus and whether the menu sheet is open. Keys never act while the player types in a field,
// and a focused control keeps the keys it uses itself (a button its Space and Enter, a choice its
// arrows and letters).

import type { UiTextKey } from '../../texts/ui_texts.ts';

/** What the focused element is, as far as keys are concerned. */
export type KeyTarget =
  | 'ball' // a ball's focus stop
  | 'typing' // a text or number field, anything editable
  | 'button' // uses Space and Enter
  | 'check' // a check box or radio button: uses Space
  | 'tab' // a menu tab: uses Space, Enter and the arrows
  | 'choice' // a drop-down choice: uses Space, Enter, arrows and letters (type-ahead)
  | 'slider' // uses the arrows
  | 'other'; // the page itself, or something that uses no keys

export interface KeyPress {
  /** `KeyboardEvent.key`. */
  key: string;
  shift: boolean;
  /** Ctrl, Alt or Meta held: the browser's and the system's shortcuts pass untouched. */
  modified: boolean;
  /** Held down and repeating: only the tempo and tone steps repeat. */
  repeat: boolean;
  /** Composing text with an input method. */
  composing: boolean;
  target: KeyTarget;
}

/** The practice tools a key switches: the count-in's bars, the tempo trainer, the gap trainer. */
export type PracticeTool = 'countIn' | 'trainer' | 'gap';

export type KeyAction =
  | { kind: 'pause' }
  | { kind: 'mute' }
  | { kind: 'lock' }
  | { kind: 'voicing' }
  | { kind: 'tap' }
  | { kind: 'close' }
  | { kind: 'add' }
  | { kind: 'tempo'; step: number }
  | { kind: 'tone'; step: number }
  | { kind: 'swing' }
  | { kind: 'subdivision'; step: number }
  | { kind: 'accent' }
  | { kind: 'practice'; tool: PracticeTool }
  | { kind: 'remove' }
  | { kind: 'step'; direction: 1 | -1 };

/** Tempo steps of the arrow keys, without and with Shift. */
export const TEMPO_STEP = 1;
export const TEMPO_STEP_SHIFT = 10;

function ballAction(press: KeyPress): KeyAction | null {
  const tempo = press.shift ? TEMPO_STEP_SHIFT : TEMPO_STEP;
  switch (press.key) {
    case 'ArrowLeft':
      return { kind: 'tempo', step: -tempo };
    case 'ArrowRight':
      return { kind: 'tempo', step: tempo };
    case 'ArrowUp':
      return { kind: 'tone', step: 1 };
    case 'ArrowDown':
      return { kind: 'tone', step: -1 };
    case 'Enter':
      return press.repeat ? null : { kind: 'swing' };
    case 'Delete':
    case 'Backspace':
      return press.repeat ? null : { kind: 'remove' };
    case 's':
    case 'S':
      return press.repeat ? null : { kind: 'subdivision', step: press.shift ? -1 : 1 };
    case 'a':
    case 'A':
      return press.repeat ? null : { kind: 'accent' };
    default:
      return null;
  }
}

const letters: Readonly<Record<string, KeyAction>> = {
  m: { kind: 'mute' },
  l: { kind: 'lock' },
  v: { kind: 'voicing' },
  t: { kind: 'tap' },
  n: { kind: 'add' },
  c: { kind: 'practice', tool: 'countIn' },
  r: { kind: 'practice', tool: 'trainer' },
  g: { kind: 'practice', tool: 'gap' },
};

const usesSpace: readonly KeyTarget[] = ['button', 'check', 'tab', 'choice'];

function pageStep(key: string): 1 | -1 | null {
  if (key === 'PageDown') return 1;
  if (key === 'PageUp') return -1;
  return null;
}

export function keyAction(press: KeyPress, menuOpen: boolean): KeyAction | null {
  if (press.composing || press.modified) return null;
  if (press.key === 'Escape') return press.repeat ? null : { kind: 'close' };
  if (press.target === 'typing') return null;
  if (press.target === 'ball') {
    const action = ballAction(press);
    if (action) return action;
  }
  if (press.repeat) return null;
  // A page-turner pedal sends these; they step wherever the focus is, but a field or a
  // drop-down choice keeps them for its own paging.
  const page = pageStep(press.key);
  if (page !== null) return press.target === 'choice' ? null : { kind: 'step', direction: page };
  if (press.key === ' ') return usesSpace.includes(press.target) ? null : { kind: 'pause' };
  if (press.target === 'choice' || press.key.length !== 1) return null;
  const action = letters[press.key.toLowerCase()];
  // A ball added behind the open sheet would not show in its Scene tab.
  if (!action || (action.kind === 'add' && menuOpen)) return null;
  return action;
}

/** The little of an element that decides its `KeyTarget`. */
export interface TargetTraits {
  /** Lower-case tag name. */
  tag: string;
  /** An input's type, lower case; empty otherwise. */
  type: string;
  role: string;
  editable: boolean;
  ball: boolean;
}

const inputKinds: Readonly<Record<string, KeyTarget>> = {
  checkbox: 'check',
  radio: 'check',
  button: 'button',
  submit: 'button',
  reset: 'button',
  image: 'button',
  range: 'slider',
  color: 'button',
  file: 'button',
};

const roleKinds: Readonly<Record<string, KeyTarget>> = {
  button: 'button',
  link: 'button',
  tab: 'tab',
  checkbox: 'check',
  switch: 'check',
  radio: 'check',
  slider: 'slider',
  spinbutton: 'typing',
  textbox: 'typing',
  searchbox: 'typing',
  combobox: 'choice',
  listbox: 'choice',
  menu: 'choice',
  menuitem: 'button',
};

export function classifyTarget(t: TargetTraits): KeyTarget {
  if (t.ball) return 'ball';
  if (t.editable || t.tag === 'textarea') return 'typing';
  // Any other input type takes text (text, number, search, email, date, ...).
  if (t.tag === 'input') return inputKinds[t.type] ?? 'typing';
  if (t.tag === 'select') return 'choice';
  const byRole = roleKinds[t.role];
  if (byRole) return byRole;
  if (t.tag === 'button' || t.tag === 'a' || t.tag === 'summary') return 'button';
  return 'other';
}

/** One line of the key list shown under Settings. */
export interface KeyGuideRow {
  /** The key names: a text of their own where the names differ between languages. */
  keys: { text: UiTextKey } | { same: string };
  does: UiTextKey;
}

export const keyGuide: Readonly<Record<'anywhere' | 'onBall', readonly KeyGuideRow[]>> = {
  anywhere: [
    { keys: { text: 'keySpace' }, does: 'doPause' },
    { keys: { same: 'M' }, does: 'doMute' },
    { keys: { same: 'L' }, does: 'doLock' },
    { keys: { same: 'V' }, does: 'doVoicing' },
    { keys: { same: 'T' }, does: 'doTap' },
    { keys: { same: 'N' }, does: 'doAdd' },
    { keys: { same: 'C' }, does: 'doCountIn' },
    { keys: { same: 'R' }, does: 'doTrainer' },
    { keys: { same: 'G' }, does: 'doGap' },
    { keys: { text: 'keyEsc' }, does: 'doClose' },
    { keys: { text: 'keyTab' }, does: 'doNextBall' },
    { keys: { text: 'keyPages' }, does: 'doStepScheme' },
  ],
  onBall: [
    { keys: { same: '← →' }, does: 'doTempo' },
    { keys: { text: 'keyArrowsShift' }, does: 'doTempoTen' },
    { keys: { same: '↑ ↓' }, does: 'doTone' },
    { keys: { text: 'keySubdivision' }, does: 'doSubdivision' },
    { keys: { same: 'A' }, does: 'doAccent' },
    { keys: { text: 'keyEnter' }, does: 'doSwing' },
    { keys: { text: 'keyDelete' }, does: 'doRemove' },
  ],
};
