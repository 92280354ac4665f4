import { test } from 'node:test';
import assert from 'node:assert/strict';
import { loadCurrentSet, storeCurrentSet } from '../../src/store/current_set.ts';
import { storeKeys } from '../../src/store/store_keys.ts';
import { fakeStorage } from './fake_storage.ts';

test('a stored current set reads as a starter set, a scheme or none', () => {
  const cases: readonly [string | undefined, unknown][] = [
    ['{"type":"builtin","id":"organ"}', { type: 'builtin', id: 'organ' }],
    ['{"name":"Mine","type":"scheme","id":"x"}', { type: 'scheme', name: 'Mine' }],
    ['{"type":"builtin","id":7}', null],
    ['{"type":"builtin","name":"organ"}', null],
    ['{"type":"scheme","name":null}', null],
    ['{"type":"BUILTIN","id":"organ"}', null],
    ['["builtin","organ"]', null],
    ['"organ"', null],
    ['null', null],
    ['not JSON', null],
    ['', null],
    [undefined, null],
  ];
  for (const [text, expected] of cases) {
    const storage = fakeStorage(text === undefined ? {} : { [storeKeys.currentSet]: text });
    assert.deepEqual(loadCurrentSet(storage), expected, String(text));
  }
});

test('a current set is written as its two fields in order, and none deletes the key', () => {
  const storage = fakeStorage();
  storeCurrentSet(storage, { type: 'builtin', id: 'wave8' });
  assert.equal(storage.items.get(storeKeys.currentSet), '{"type":"builtin","id":"wave8"}');
  storeCurrentSet(storage, { name: 'Mine', type: 'scheme', extra: 1 } as never);
  assert.equal(storage.items.get(storeKeys.currentSet), '{"type":"scheme","name":"Mine"}');
  storeCurrentSet(storage, null);
  assert.equal(storage.items.has(storeKeys.currentSet), false);
});
