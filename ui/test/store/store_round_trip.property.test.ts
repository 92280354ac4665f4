// What the store writes, it reads back: for any value a writer may be handed, the read after the
// write gives the value the writer's own rule makes of it, and a value that came out of a read
// goes through a write and a read unchanged.

import { test } from 'node:test';
import assert from 'node:assert/strict';
import fc from 'fast-check';
import { currentSetFromValue, loadCurrentSet, storeCurrentSet } from '../../src/store/current_set.ts';
import { languageFromText, loadStoredLanguage, storeLanguage } from '../../src/store/language_store.ts';
import { loadPresets, presetsFromList, storePresets } from '../../src/store/presets_store.ts';
import { sanitizeEntries } from '../../src/store/scene_entries.ts';
import { loadStoredScene, storeScene } from '../../src/store/scene_store.ts';
import { loadSchemes, sanitizeSchemes, saveScheme, storeSchemes } from '../../src/store/schemes_store.ts';
import {
  type FlagSetting,
  type NumberSetting,
  accentFromText,
  loadAccent,
  loadFlag,
  loadNumberSetting,
  storeAccent,
  storeFlag,
  storeNumberSetting,
} from '../../src/store/settings_store.ts';
import { clampMaterial } from '../../src/sound/materials.ts';
import { clampVoicing } from '../../src/sound/voicings.ts';
import { clampBarLength, clampSoundOffset } from '../../src/shared/ranges.ts';
import type { AccentStyle } from '../../src/sound/sound_types.ts';
import type { Language } from '../../src/texts/ui_texts.ts';
import { fakeStorage } from './fake_storage.ts';
import { anyNumber, anyValue, entryList, schemeLike, setLike } from './stored_values.ts';

const sceneLike = fc.oneof(entryList, anyValue);

test('a scene, a scheme list, favourites and the current set read back as the read made them', () => {
  fc.assert(
    fc.property(sceneLike, (value) => {
      const storage = fakeStorage();
      const entries = sanitizeEntries(value);
      storeScene(storage, entries);
      assert.deepEqual(loadStoredScene(storage), entries);
    }),
  );
  fc.assert(
    fc.property(fc.oneof(fc.array(fc.oneof(schemeLike, anyValue), { maxLength: 5 }), anyValue), (value) => {
      const storage = fakeStorage();
      const schemes = sanitizeSchemes(value);
      storeSchemes(storage, schemes);
      assert.deepEqual(loadSchemes(storage), schemes);
    }),
  );
  fc.assert(
    fc.property(fc.array(anyValue, { maxLength: 12 }), (list) => {
      const storage = fakeStorage();
      const presets = presetsFromList(list);
      storePresets(storage, presets);
      assert.deepEqual(loadPresets(storage), presets);
    }),
  );
  fc.assert(
    fc.property(fc.oneof(setLike, anyValue), (value) => {
      const storage = fakeStorage();
      const set = currentSetFromValue(value);
      storeCurrentSet(storage, set);
      assert.deepEqual(loadCurrentSet(storage), set);
    }),
  );
});

test('a scheme saved under any name reads back once, under its trimmed name, with its checked fields', () => {
  fc.assert(
    fc.property(
      fc.array(schemeLike, { maxLength: 4 }),
      fc.string(),
      fc.array(anyNumber, { maxLength: 8 }),
      sceneLike,
      fc.integer({ min: 10, max: 1e12 }),
      (stored, name, presets, balls, savedAt) => {
        const storage = fakeStorage({});
        storeSchemes(storage, sanitizeSchemes(stored));
        const checkedBalls = sanitizeEntries(balls);
        const list = saveScheme(storage, name, presets, checkedBalls, savedAt);
        assert.deepEqual(loadSchemes(storage), list);
        if (name.trim() === '') return;
        const mine = list.filter((scheme) => scheme.name === name.trim());
        assert.deepEqual(mine, [
          { name: name.trim(), presets: presetsFromList(presets), balls: checkedBalls, savedAt },
        ]);
      },
    ),
  );
});

test('every setting reads back as its writer normalised it', () => {
  const numberRules: readonly [NumberSetting, (value: unknown) => number][] = [
    ['material', clampMaterial],
    ['voicing', clampVoicing],
    ['measure', clampBarLength],
    ['soundOffset', clampSoundOffset],
  ];
  const flags: readonly FlagSetting[] = ['materialsOpen', 'showTempo', 'haptics', 'paused', 'musical'];
  fc.assert(
    fc.property(anyNumber, fc.boolean(), anyValue, (value, on, text) => {
      const storage = fakeStorage();
      for (const [setting, normalise] of numberRules) {
        storeNumberSetting(storage, setting, value);
        assert.equal(loadNumberSetting(storage, setting), normalise(value), setting);
      }
      for (const flag of flags) {
        storeFlag(storage, flag, on);
        assert.equal(loadFlag(storage, flag), on, flag);
      }
      storeAccent(storage, text as AccentStyle);
      assert.equal(loadAccent(storage), accentFromText(text));
      storeLanguage(storage, text as Language);
      assert.equal(loadStoredLanguage(storage), languageFromText(text));
    }),
  );
});

test('a value a read gave is left as it is by reading it again', () => {
  fc.assert(
    fc.property(sceneLike, (value) => {
      const once = sanitizeEntries(value);
      assert.deepEqual(sanitizeEntries(once), once);
    }),
  );
  fc.assert(
    fc.property(fc.array(fc.oneof(schemeLike, anyValue), { maxLength: 5 }), (value) => {
      const once = sanitizeSchemes(value);
      assert.deepEqual(sanitizeSchemes(once), once);
    }),
  );
  fc.assert(
    fc.property(fc.array(anyValue, { maxLength: 12 }), (list) => {
      const once = presetsFromList(list);
      assert.deepEqual(presetsFromList(once), once);
    }),
  );
});
