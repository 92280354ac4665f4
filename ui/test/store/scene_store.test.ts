import { test } from 'node:test';
import assert from 'node:assert/strict';
import { loadStoredScene, storeScene } from '../../src/store/scene_store.ts';
import { storeKeys } from '../../src/store/store_keys.ts';
import { fakeStorage } from './fake_storage.ts';

test('a stored scene reads as none, an empty stage or its checked entries', () => {
  const cases: readonly [string, string | undefined, unknown][] = [
    ['no scene at all gives none (a fresh ball)', undefined, null],
    ['a text that is not JSON gives none', '[{"x":0.5,', null],
    ['an empty text gives none', '', null],
    ['a JSON object gives an empty stage', '{"x":0.5,"length":0.3}', []],
    ['JSON null gives an empty stage', 'null', []],
    ['an empty list gives an empty stage', '[]', []],
    [
      'a list gives its checked entries',
      '[{"x":2,"length":0.3,"playing":true},{"y":1}]',
      [{ x: 1, length: 0.3, material: 0, playing: true }],
    ],
  ];
  for (const [label, text, expected] of cases) {
    const storage = fakeStorage(text === undefined ? {} : { [storeKeys.scene]: text });
    assert.deepEqual(loadStoredScene(storage), expected, label);
  }
});

test('storing a scene writes compact JSON that reads back the same', () => {
  const storage = fakeStorage();
  const entries = [
    { x: 0.25, length: 0.3, material: 1, note: 10, bpm: 60, seq: 1, playing: true as const },
    { x: 0.75, length: 0.5, material: 4, bpm: 34.29, angle: -0.2, seq: 2 },
  ];
  storeScene(storage, entries);
  const text = storage.items.get(storeKeys.scene)!;
  assert.equal(text, JSON.stringify(entries));
  assert.doesNotMatch(text, /\s/);
  assert.deepEqual(loadStoredScene(storage), [
    { x: 0.25, length: 0.3, material: 1, note: 10, bpm: 60, playing: true, seq: 1 },
    { x: 0.75, length: 0.5, material: 4, bpm: 34.29, angle: -0.2, seq: 2 },
  ]);
});
