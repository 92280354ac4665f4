import { test } from 'node:test';
import assert from 'node:assert/strict';
import { deleteRoutine, loadRoutines, saveRoutine } from '../../src/store/routines_store.ts';
import { storeKeys } from '../../src/store/store_keys.ts';
import { fakeStorage } from './fake_storage.ts';

const stored = (value: unknown) => fakeStorage({ [storeKeys.routines]: JSON.stringify(value) });

test('stored routines keep their good records and parts; bad ones are dropped', () => {
  const storage = stored([
    null,
    { name: '  ', parts: [] },
    { name: 'no parts' },
    {
      name: ' Set ',
      parts: [
        { scheme: 'A', bars: 8.4 },
        { scheme: '' },
        { bars: 3 },
        'B',
        { scheme: ' B ', minutes: 0, tempo: 149.5 },
      ],
      loop: 'yes',
    },
  ]);
  assert.deepEqual(loadRoutines(storage), [
    {
      name: 'Set',
      parts: [
        { scheme: 'A', length: { kind: 'bars', bars: 8 }, tempo: 100 },
        { scheme: 'B', length: { kind: 'minutes', minutes: 1 }, tempo: 150 },
      ],
      loop: false,
    },
  ]);
  for (const text of ['', 'not JSON', '{}']) {
    assert.deepEqual(loadRoutines(fakeStorage({ [storeKeys.routines]: text })), [], text);
  }
  assert.deepEqual(loadRoutines(fakeStorage({}, 'readThrows')), []);
});

test('saving keeps a routine in its place, renames it there, and writes the fields in order', () => {
  const storage = fakeStorage();
  const part = { scheme: 'A', length: { kind: 'bars', bars: 4 } as const, tempo: 90 };
  saveRoutine(storage, { name: 'One', parts: [part], loop: false });
  saveRoutine(storage, { name: 'Two', parts: [], loop: true });
  assert.deepEqual(
    loadRoutines(storage).map((r) => r.name),
    ['Two', 'One'],
  );
  saveRoutine(
    storage,
    { name: 'Uno', parts: [part, { ...part, length: { kind: 'open' } }], loop: false },
    'One',
  );
  assert.deepEqual(
    loadRoutines(storage).map((r) => r.name),
    ['Two', 'Uno'],
  );
  assert.equal(
    storage.items.get(storeKeys.routines),
    '[{"name":"Two","parts":[],"loop":true},{"name":"Uno","parts":[{"scheme":"A","bars":4,"tempo":90},{"scheme":"A","tempo":90}],"loop":false}]',
  );
  assert.deepEqual(
    deleteRoutine(storage, 'Two').map((r) => r.name),
    ['Uno'],
  );
});
