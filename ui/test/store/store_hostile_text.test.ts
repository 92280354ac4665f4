// Whatever text sits under a key, however malformed, nested or large, a read gives values in
// range, never throws and never writes.

import { test } from 'node:test';
import assert from 'node:assert/strict';
import fc from 'fast-check';
import { sanitizeEntries } from '../../src/store/scene_entries.ts';
import { sanitizeSchemes } from '../../src/store/schemes_store.ts';
import { storeKeys } from '../../src/store/store_keys.ts';
import { fakeStorage } from './fake_storage.ts';
import { checkEntries, checkSchemes, storeReaders } from './store_readers.ts';
import { anyValue, entryList, schemeLike, setLike } from './stored_values.ts';

const numberTexts = fc.oneof(
  fc.constantFrom('', ' ', ' 7.6 ', '0x10', '1e400', '-Infinity', 'NaN', '12abc', '-0', '0b11', '\n3\t'),
  fc.double().map(String),
  fc.integer({ min: -50, max: 50 }).map(String),
);
const storedText = fc.oneof(
  fc.string({ unit: 'binary' }),
  fc.json(),
  numberTexts,
  fc.constantFrom('1', '0', 'en', 'es', 'ES', 'ring', 'off', 'RING', 'null', '[]', '{}'),
  entryList.map((v) => JSON.stringify(v)),
  fc.array(fc.oneof(schemeLike, anyValue), { maxLength: 6 }).map((v) => JSON.stringify(v)),
  setLike.map((v) => JSON.stringify(v)),
  fc.array(anyValue).map((v) => JSON.stringify(v)),
);

test('every read of any stored text stays in range, never throws and never writes', () => {
  for (const reader of storeReaders) {
    fc.assert(
      fc.property(storedText, (text) => {
        const storage = fakeStorage({ [reader.key]: text });
        const value = reader.read(storage);
        assert.equal(reader.check(value), null, `${reader.key} from ${JSON.stringify(text)}`);
        assert.equal(storage.writes, 0);
      }),
      { numRuns: 400 },
    );
  }
});

test('checked entries and schemes of any value stay in range', () => {
  fc.assert(
    fc.property(fc.oneof(entryList, anyValue), (value) => {
      assert.equal(checkEntries(sanitizeEntries(value)), null);
    }),
    { numRuns: 2000 },
  );
  fc.assert(
    fc.property(fc.oneof(fc.array(fc.oneof(schemeLike, anyValue)), anyValue), (value) => {
      assert.equal(checkSchemes(sanitizeSchemes(value)), null);
    }),
    { numRuns: 1000 },
  );
});

test('a megabyte of JSON or of nesting under any key reads without throwing', () => {
  const entry = { x: 0.5, length: 0.3, material: 3, bpm: 90, junk: 'y'.repeat(40) };
  const big = JSON.stringify(Array.from({ length: 12_000 }, () => entry));
  const scheme = JSON.stringify(
    Array.from({ length: 500 }, (_, i) => ({
      name: `S${i}`,
      presets: Array(300).fill(120),
      balls: Array(12).fill(entry),
      savedAt: i,
    })),
  );
  const deepList = '['.repeat(600_000) + ']'.repeat(600_000);
  const deepRecord = '{"a":'.repeat(200_000) + '1' + '}'.repeat(200_000);
  for (const text of [big, scheme, deepList, deepRecord, '"' + 'z'.repeat(1 << 20) + '"']) {
    assert.ok(text.length >= 1 << 20);
    for (const reader of storeReaders) {
      const value = reader.read(fakeStorage({ [reader.key]: text }));
      assert.equal(reader.check(value), null, reader.key);
    }
  }
  const sceneReader = storeReaders.find((r) => r.key === storeKeys.scene)!;
  assert.equal((sceneReader.read(fakeStorage({ [storeKeys.scene]: big })) as unknown[]).length, 12_000);
});
