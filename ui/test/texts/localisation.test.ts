import { voiceModels } from '../../src/sound/voice_models.ts';
import { sampleTable } from '../../src/sound/sample_table.ts';
import { materialLooks } from '../../src/stage/draw/materials.ts';
import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
  currentLanguage,
  materialName,
  noteName,
  uiText,
  voicingName,
} from '../../src/texts/localisation.ts';
import { loadLanguage, setLanguage } from '../../src/store/language_store.ts';
import { materialNames } from '../../src/texts/material_names.ts';
import { MATERIAL_COUNT } from '../../src/sound/materials.ts';
import { storeKeys } from '../../src/store/store_keys.ts';
import { type UiTextKey, languages, uiTexts } from '../../src/texts/ui_texts.ts';
import { fakeStorage } from '../store/fake_storage.ts';

test('both languages have every key, each a non-empty plain text', () => {
  const keys = Object.keys(uiTexts.en).sort();
  for (const language of languages) {
    assert.deepEqual(Object.keys(uiTexts[language]).sort(), keys, language);
    for (const [key, text] of Object.entries(uiTexts[language])) {
      assert.ok(text.trim().length > 0, `${language} ${key}`);
      assert.doesNotMatch(text, /[<>{}]|%s/, `${language} ${key}`);
    }
  }
});

test("the credits name Pendalo in one line, then the recordings' sources and licence", () => {
  for (const language of languages) {
    const lines = uiTexts[language].credits.split('\n');
    assert.equal(lines.length, 2, language);
    assert.match(lines[0]!, /^Pendalo\b/);
    assert.match(lines[1]!, /Fluid \(R3\) GM.*Frank Wen.*MIT/);
    assert.match(lines[1]!, /Pendalo/);
  }
});

test('texts, names and language follow the chosen language and are stored', () => {
  const storage = fakeStorage();
  const spot: readonly [UiTextKey, string, string][] = [
    ['addTempo', '+ Add tempo', '+ Añadir tempo'],
    ['noSchemes', 'Nothing saved yet.', 'Nada guardado todavía.'],
    ['accentOff', 'Off', 'Sin acento'],
    ['setTwinkle', 'Twinkle Twinkle', 'Estrellita'],
  ];
  assert.equal(currentLanguage(), 'en');
  for (const [key, english] of spot) assert.equal(uiText(key), english);
  setLanguage(storage, 'es');
  assert.equal(currentLanguage(), 'es');
  assert.equal(storage.items.get(storeKeys.language), 'es');
  for (const [key, , spanish] of spot) assert.equal(uiText(key), spanish);
  assert.deepEqual([materialName(4), voicingName(4), noteName(13)], ['Campana grave', 'Menor', 'Sol4']);
  setLanguage(storage, 'de' as never);
  assert.equal(currentLanguage(), 'en');
  assert.equal(storage.items.get(storeKeys.language), 'en');
  assert.deepEqual([materialName(4), voicingName(4), noteName(13)], ['Deep Bell', 'Minor', 'G4']);
});

test('an index without an entry names entry 0', () => {
  const english: readonly [(index: number) => string, number, string][] = [
    [materialName, 13, 'Wood'],
    [materialName, 12, 'Click'],
    [materialName, -1, 'Wood'],
    [materialName, 1.5, 'Wood'],
    [materialName, NaN, 'Wood'],
    [materialName, 11, 'Gong'],
    [noteName, 26, 'C2'],
    [noteName, 25, 'C7'],
    [noteName, -3, 'C2'],
    [voicingName, 6, 'Single'],
    [voicingName, 5, 'Sus4'],
    [voicingName, Infinity, 'Single'],
  ];
  setLanguage(null, 'en');
  for (const [lookup, index, name] of english) assert.equal(lookup(index), name, `${lookup.name}(${index})`);
  setLanguage(null, 'es');
  assert.deepEqual(
    [materialName(13), materialName(12), noteName(26), voicingName(9)],
    ['Madera', 'Clic', 'Do2', 'Nota'],
  );
  setLanguage(null, 'en');
});

test('the stored language is read once at boot; anything but "en" or "es" starts in English', () => {
  for (const [text, expected] of [
    ['es', 'es'],
    ['fr', 'en'],
    ['ES', 'en'],
    ['', 'en'],
    ['en', 'en'],
  ] as const) {
    setLanguage(null, 'es');
    assert.equal(loadLanguage(fakeStorage({ [storeKeys.language]: text })), expected, text);
    assert.equal(currentLanguage(), expected);
  }
  setLanguage(null, 'es');
  const storage = fakeStorage({ [storeKeys.language]: 'es' });
  loadLanguage(storage);
  assert.equal(storage.writes, 0);
});

test('every material the voices know has both names, a model, a recording entry and a look, in index order', () => {
  for (const table of [materialNames, voiceModels, sampleTable, materialLooks])
    assert.equal(table.length, MATERIAL_COUNT);
  assert.deepEqual(
    materialNames.map((names) => names.en),
    [
      'Wood',
      'Bell',
      'Glass',
      'Triangle',
      'Deep Bell',
      'Organ',
      'Reed',
      'Strings',
      'Marimba',
      'Cowbell',
      'Timpani',
      'Gong',
      'Click',
    ],
  );
  assert.deepEqual(
    materialNames.map((names) => names.es),
    [
      'Madera',
      'Campana',
      'Vidrio',
      'Triángulo',
      'Campana grave',
      'Órgano',
      'Lengüeta',
      'Cuerdas',
      'Marimba',
      'Cencerro',
      'Timbal',
      'Gong',
      'Clic',
    ],
  );
});
