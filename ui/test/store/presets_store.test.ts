import { test } from 'node:test';
import assert from 'node:assert/strict';
import { defaultPresets, loadPresets, resetPresets, storePresets } from '../../src/store/presets_store.ts';
import { storeKeys } from '../../src/store/store_keys.ts';
import { fakeStorage } from './fake_storage.ts';

const defaults = [20, 40, 60, 80, 100, 120, 140, 160, 180, 200];

test('stored favourites keep their finite numbers as whole tempos, sorted; anything but a list gives the defaults', () => {
  const cases: readonly [string | undefined, readonly number[]][] = [
    ['[5,"a text",400,2.5]', [3, 5, 300]],
    ['[]', []],
    ['[120,120,20,-2.5,0.4,null,{}]', [1, 1, 20, 120, 120]],
    ['[1e999,99.5]', [100]],
    ['{"0":60}', defaults],
    ['"60"', defaults],
    ['not JSON', defaults],
    ['', defaults],
    [undefined, defaults],
  ];
  for (const [text, expected] of cases) {
    const storage = fakeStorage(text === undefined ? {} : { [storeKeys.presets]: text });
    assert.deepEqual(loadPresets(storage), expected, String(text));
  }
  assert.deepEqual(defaultPresets, defaults);
});

test('storing keeps the list order; reading it back sorts', () => {
  const storage = fakeStorage();
  storePresets(storage, [250, 40, 60, 120, 120]);
  assert.equal(storage.items.get(storeKeys.presets), '[250,40,60,120,120]');
  assert.deepEqual(loadPresets(storage), [40, 60, 120, 120, 250]);
});

test('reset deletes the stored list, and defaults handed out are fresh copies', () => {
  const storage = fakeStorage({ [storeKeys.presets]: '[7]' });
  const fresh = resetPresets(storage);
  assert.equal(storage.items.has(storeKeys.presets), false);
  assert.deepEqual(fresh, defaults);
  fresh.push(999);
  loadPresets(storage).push(999);
  assert.deepEqual(loadPresets(storage), defaults);
  assert.deepEqual(resetPresets(storage), defaults);
});
