import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readRoundTrip, storeRoundTrip } from '../../src/store/round_trip_store.ts';
import { storeKeys } from '../../src/store/store_keys.ts';
import { fakeStorage } from './fake_storage.ts';

test('a stored round trip reads back; anything else reads as absent', () => {
  const storage = fakeStorage();
  storeRoundTrip(storage, { ms: 182.5, spreadMs: 0.8, takes: 3 });
  assert.equal(storage.items.get(storeKeys.roundTrip), '{"ms":182.5,"spreadMs":0.8,"takes":3}');
  assert.deepEqual(readRoundTrip(storage), { ms: 182.5, spreadMs: 0.8, takes: 3 });

  const bad = [
    'not json',
    'null',
    '[182.5]',
    '{"ms":"182.5","spreadMs":0.8,"takes":3}',
    '{"ms":-1,"spreadMs":0.8,"takes":3}',
    '{"ms":1000.5,"spreadMs":0.8,"takes":3}',
    '{"ms":182.5,"spreadMs":-0.1,"takes":3}',
    '{"ms":182.5,"takes":3}',
    '{"ms":182.5,"spreadMs":0.8,"takes":0}',
    '{"ms":182.5,"spreadMs":0.8,"takes":2.5}',
    '{"ms":1e999,"spreadMs":0.8,"takes":3}',
  ];
  for (const text of bad) {
    assert.equal(readRoundTrip(fakeStorage({ [storeKeys.roundTrip]: text })), null, text);
  }
  assert.equal(readRoundTrip(fakeStorage({}, 'readThrows')), null);
  assert.equal(readRoundTrip(null), null);
});
