import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { classifyTarget, keyAction, type KeyPress, type KeyTarget } from '../../../src/stage/input/keys.ts';

const press = (key: string, target: KeyTarget, over: Partial<KeyPress> = {}): KeyPress => ({
  key,
  shift: false,
  modified: false,
  repeat: false,
  composing: false,
  target,
  ...over,
});

describe('the key map', () => {
  test('anywhere on the page: Space, M, L, V, T, N, the practice keys C, R, G and Esc, letters in either case', () => {
    const cases: [string, KeyTarget, string | null][] = [
      [' ', 'other', 'pause'],
      ['m', 'other', 'mute'],
      ['M', 'button', 'mute'],
      ['l', 'check', 'lock'],
      ['v', 'slider', 'voicing'],
      ['t', 'tab', 'tap'],
      ['n', 'other', 'add'],
      ['C', 'other', 'practice'],
      ['r', 'button', 'practice'],
      ['g', 'ball', 'practice'],
      ['c', 'choice', null],
      ['Escape', 'other', 'close'],
      ['x', 'other', null],
      ['ArrowLeft', 'other', null],
      ['Enter', 'other', null],
      ['Delete', 'other', null],
      ['s', 'other', null],
      ['a', 'other', null],
      ['PageDown', 'other', 'step'],
      ['PageUp', 'slider', 'step'],
      ['PageDown', 'choice', null],
      ['PageUp', 'typing', null],
      ['PageDown', 'button', 'step'],
      ['PageUp', 'ball', 'step'],
    ];
    for (const [key, target, kind] of cases) {
      assert.equal(keyAction(press(key, target), false)?.kind ?? null, kind, `${key} on ${target}`);
    }
  });

  test('on a ball: arrows step tempo (Shift by 10) and tone, S the subdivision, A the accent, Enter swings, Delete and Backspace remove', () => {
    const cases: [string, boolean, object][] = [
      ['ArrowRight', false, { kind: 'tempo', step: 1 }],
      ['ArrowLeft', false, { kind: 'tempo', step: -1 }],
      ['ArrowRight', true, { kind: 'tempo', step: 10 }],
      ['ArrowLeft', true, { kind: 'tempo', step: -10 }],
      ['ArrowUp', false, { kind: 'tone', step: 1 }],
      ['ArrowDown', false, { kind: 'tone', step: -1 }],
      ['Enter', false, { kind: 'swing' }],
      ['Delete', false, { kind: 'remove' }],
      ['Backspace', false, { kind: 'remove' }],
      ['s', false, { kind: 'subdivision', step: 1 }],
      ['S', true, { kind: 'subdivision', step: -1 }],
      ['a', false, { kind: 'accent' }],
      [' ', false, { kind: 'pause' }],
      ['m', false, { kind: 'mute' }],
    ];
    for (const [key, shift, action] of cases) {
      assert.deepEqual(keyAction(press(key, 'ball', { shift }), false), action, `${key} shift ${shift}`);
    }
  });

  test("a pedal's Page Down and Page Up step forward and back, but not held down", () => {
    assert.deepEqual(keyAction(press('PageDown', 'other'), true), { kind: 'step', direction: 1 });
    assert.deepEqual(keyAction(press('PageUp', 'button'), false), { kind: 'step', direction: -1 });
    assert.equal(keyAction(press('PageDown', 'other', { repeat: true }), false), null);
  });

  test('typing in a field does nothing but Esc; a focused control keeps the keys it uses', () => {
    for (const key of [
      ' ',
      'm',
      'l',
      'v',
      't',
      'n',
      'ArrowRight',
      'Enter',
      'Backspace',
      'Delete',
      'PageDown',
    ]) {
      assert.equal(keyAction(press(key, 'typing'), false), null, key);
    }
    assert.equal(keyAction(press('Escape', 'typing'), true)?.kind, 'close');
    for (const target of ['button', 'check', 'tab', 'choice'] as const) {
      assert.equal(keyAction(press(' ', target), false), null, `Space on ${target}`);
    }
    // A choice jumps to the option that starts with the letter.
    assert.equal(keyAction(press('m', 'choice'), false), null);
  });

  test('shortcuts with Ctrl, Alt or Meta, composition and held-down toggles pass untouched', () => {
    assert.equal(keyAction(press('m', 'other', { modified: true }), false), null);
    assert.equal(keyAction(press('ArrowRight', 'ball', { modified: true }), false), null);
    assert.equal(keyAction(press('n', 'other', { composing: true }), false), null);
    for (const key of [' ', 'm', 'n', 'Escape']) {
      assert.equal(keyAction(press(key, 'other', { repeat: true }), false), null, key);
    }
    for (const key of ['Enter', 'Delete']) {
      assert.equal(keyAction(press(key, 'ball', { repeat: true }), false), null, key);
    }
    // Tempo and tone keep stepping while held.
    assert.deepEqual(keyAction(press('ArrowRight', 'ball', { repeat: true }), false), {
      kind: 'tempo',
      step: 1,
    });
  });

  test('N adds no ball behind the open menu sheet; the dock keys still work there', () => {
    assert.equal(keyAction(press('n', 'other'), true), null);
    assert.equal(keyAction(press('m', 'button'), true)?.kind, 'mute');
    assert.equal(keyAction(press(' ', 'other'), true)?.kind, 'pause');
  });
});

describe('what the focused element is', () => {
  const traits = (
    tag: string,
    over: { type?: string; role?: string; editable?: boolean; ball?: boolean } = {},
  ) => ({
    tag,
    type: over.type ?? '',
    role: over.role ?? '',
    editable: over.editable ?? false,
    ball: over.ball ?? false,
  });
  test('fields that take text, choices, controls and the page', () => {
    const cases: [ReturnType<typeof traits>, KeyTarget][] = [
      [traits('div', { role: 'button', ball: true }), 'ball'],
      [traits('input', { type: 'text' }), 'typing'],
      [traits('input', { type: 'number' }), 'typing'],
      [traits('input', { type: 'search' }), 'typing'],
      [traits('input', { type: 'weird' }), 'typing'],
      [traits('textarea'), 'typing'],
      [traits('div', { editable: true }), 'typing'],
      [traits('input', { type: 'checkbox' }), 'check'],
      [traits('input', { type: 'range' }), 'slider'],
      [traits('select'), 'choice'],
      [traits('button'), 'button'],
      [traits('button', { role: 'tab' }), 'tab'],
      [traits('div', { role: 'slider' }), 'slider'],
      [traits('div', { role: 'textbox' }), 'typing'],
      [traits('body'), 'other'],
      [traits('canvas', { role: 'img' }), 'other'],
    ];
    for (const [t, expected] of cases) assert.equal(classifyTarget(t), expected, JSON.stringify(t));
  });
});
