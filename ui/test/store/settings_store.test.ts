import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
  type FlagSetting,
  type NumberSetting,
  loadAccent,
  loadFlag,
  loadNumberSetting,
  storeAccent,
  storeFlag,
  storeNumberSetting,
} from '../../src/store/settings_store.ts';
import { loadStoredLanguage, storeLanguage } from '../../src/store/language_store.ts';
import { storeKeys } from '../../src/store/store_keys.ts';
import { fakeStorage } from './fake_storage.ts';

const withText = (key: string, text: string | undefined) =>
  fakeStorage(text === undefined ? {} : { [key]: text });

test('flags are on for exactly "1"; with no text haptics and the picker are on, the rest off', () => {
  const cases: readonly [FlagSetting, string | undefined, boolean][] = [
    ['haptics', undefined, true],
    ['haptics', '1', true],
    ['haptics', 'true', false],
    ['haptics', '', false],
    ['haptics', '0', false],
    ['haptics', ' 1', false],
    ['materialsOpen', undefined, true],
    ['materialsOpen', 'yes', false],
    ['showTempo', undefined, false],
    ['showTempo', '1', true],
    ['showTempo', 'true', false],
    ['musical', '1', true],
    ['musical', '01', false],
    ['paused', undefined, false],
    ['paused', '1', true],
  ];
  for (const [flag, text, expected] of cases) {
    assert.equal(loadFlag(withText(storeKeys[flag], text), flag), expected, `${flag} ${String(text)}`);
  }
});

test('numbers read as number literals, rounded and clamped, with their own defaults', () => {
  const cases: readonly [NumberSetting, string | undefined, number][] = [
    ['measure', undefined, 4],
    ['measure', '7.6', 8],
    ['measure', '0', 1],
    ['measure', 'letters', 4],
    ['measure', '', 1],
    ['measure', ' 12 ', 12],
    ['measure', '99', 12],
    ['measure', '6.5', 7],
    ['measure', 'Infinity', 4],
    ['measure', '-2.5', 1],
    ['material', undefined, 1],
    ['material', '', 0],
    ['material', 'wood', 0],
    ['material', '15', 12],
    ['material', '3.5', 4],
    ['material', '0x5', 5],
    ['material', '-1', 0],
    ['voicing', undefined, 0],
    ['voicing', '4.4', 4],
    ['voicing', '9', 5],
    ['voicing', 'NaN', 0],
    ['voicing', '\t2\n', 2],
    // The sound offset: bad text reads as no offset, numbers clamp to ±250 ms.
    ['soundOffset', undefined, 0],
    ['soundOffset', '100', 100],
    ['soundOffset', '-35', -35],
    ['soundOffset', 'late', 0],
    ['soundOffset', '{"ms":100}', 0],
    ['soundOffset', 'Infinity', 0],
    ['soundOffset', '900', 250],
    ['soundOffset', '-1e6', -250],
    ['soundOffset', '12.5', 13],
  ];
  for (const [setting, text, expected] of cases) {
    assert.equal(
      loadNumberSetting(withText(storeKeys[setting], text), setting),
      expected,
      `${setting} ${String(text)}`,
    );
  }
});

test('accent and language take only their exact words', () => {
  const accents: readonly [string | undefined, string][] = [
    [undefined, 'soft'],
    ['ring', 'ring'],
    ['off', 'off'],
    ['RING', 'soft'],
    ['soft', 'soft'],
    [' off', 'soft'],
  ];
  for (const [text, expected] of accents)
    assert.equal(loadAccent(withText(storeKeys.accent, text)), expected);
  const langs: readonly [string | undefined, string][] = [
    [undefined, 'en'],
    ['es', 'es'],
    ['en', 'en'],
    ['ES', 'en'],
    ['fr', 'en'],
    ['', 'en'],
  ];
  for (const [text, expected] of langs)
    assert.equal(loadStoredLanguage(withText(storeKeys.language, text)), expected);
});

test('settings are written as their stored texts, numbers after rounding and clamping', () => {
  const storage = fakeStorage();
  storeFlag(storage, 'haptics', false);
  storeFlag(storage, 'musical', true);
  storeNumberSetting(storage, 'measure', 7.6);
  storeNumberSetting(storage, 'material', 14);
  storeNumberSetting(storage, 'voicing', NaN);
  storeNumberSetting(storage, 'soundOffset', 400);
  storeAccent(storage, 'ring');
  storeLanguage(storage, 'es');
  assert.deepEqual(Object.fromEntries(storage.items), {
    [storeKeys.haptics]: '0',
    [storeKeys.musical]: '1',
    [storeKeys.measure]: '8',
    [storeKeys.material]: '12',
    [storeKeys.voicing]: '0',
    [storeKeys.soundOffset]: '250',
    [storeKeys.accent]: 'ring',
    [storeKeys.language]: 'es',
  });
});
