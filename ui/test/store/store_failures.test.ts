import { test } from 'node:test';
import assert from 'node:assert/strict';
import { storeCurrentSet } from '../../src/store/current_set.ts';
import { loadLanguage, setLanguage, storeLanguage } from '../../src/store/language_store.ts';
import { resetPresets, storePresets } from '../../src/store/presets_store.ts';
import { storeScene } from '../../src/store/scene_store.ts';
import { deleteScheme, saveScheme, storeSchemes } from '../../src/store/schemes_store.ts';
import { storeAccent, storeFlag, storeNumberSetting } from '../../src/store/settings_store.ts';
import { practiceOff, storePractice } from '../../src/store/practice_store.ts';
import { storeKeys } from '../../src/store/store_keys.ts';
import { storeJournal, storeOpenSession } from '../../src/store/journal_store.ts';
import { storeTake } from '../../src/store/takes_store.ts';
import type { MaybeStorage } from '../../src/store/storage_access.ts';
import { fakeStorage } from './fake_storage.ts';
import { storeReaders } from './store_readers.ts';

const session =
  '{"start":1766000000000,"end":1766000600000,"played":540,"takes":[],' +
  '"pieces":[{"kind":"scene","name":"","parts":[],"startTempo":90,"topTempo":90,"tools":[]}]}';

const take =
  '{"at":1766000000000,"beats":40,"meanMs":12.5,"spreadMs":9,"medianAbsMs":11,"driftMsPerMin":-3,' +
  '"missed":2,"extra":1,"balls":[{"ball":1,"beats":40,"meanMs":12.5,"spreadMs":9,"missed":2}],"positions":[]}';

// Non-default texts under every key, so a default can only come from the failure.
const storedTexts: Record<string, string> = {
  [storeKeys.presets]: '[7]',
  [storeKeys.schemes]: '[{"name":"A","presets":[],"balls":[],"savedAt":1}]',
  [storeKeys.scene]: '[{"x":0.5,"length":0.3,"material":2}]',
  [storeKeys.language]: 'es',
  [storeKeys.materialsOpen]: '0',
  [storeKeys.material]: '5',
  [storeKeys.showTempo]: '1',
  [storeKeys.haptics]: '0',
  [storeKeys.voicing]: '3',
  [storeKeys.paused]: '1',
  [storeKeys.currentSet]: '{"type":"builtin","id":"organ"}',
  [storeKeys.musical]: '1',
  [storeKeys.measure]: '7',
  [storeKeys.accent]: 'ring',
  [storeKeys.soundOffset]: '-40',
  [storeKeys.practice]: '{"countIn":1}',
  [storeKeys.routines]: '[{"name":"R","parts":[{"scheme":"A"}],"loop":true}]',
  [storeKeys.journal]: `[${session}]`,
  [storeKeys.journalOpen]: session,
  [storeKeys.takes]: `[${take}]`,
  [storeKeys.roundTrip]: '{"ms":182.5,"spreadMs":0.8,"takes":3}',
};

const unusable: readonly [string, () => MaybeStorage][] = [
  ['no storage at all', () => null],
  ['storage undefined', () => undefined],
  ['every read refused', () => fakeStorage(storedTexts, 'readThrows')],
  ['an empty storage', () => fakeStorage()],
];

test('every key reads its default when the storage is missing, refused or empty', () => {
  assert.deepEqual(storeReaders.map((r) => r.key).sort(), Object.values(storeKeys).sort());
  for (const [label, make] of unusable) {
    for (const reader of storeReaders) {
      assert.deepEqual(reader.read(make()), reader.fallback, `${reader.key} with ${label}`);
    }
    assert.equal(loadLanguage(make()), 'en', label);
  }
});

test('the stored texts read back as stored when only writing fails', () => {
  const storage = fakeStorage(storedTexts, 'writeThrows');
  for (const reader of storeReaders) {
    assert.notDeepEqual(reader.read(storage), reader.fallback, reader.key);
  }
});

const everyWrite: readonly [string, (storage: MaybeStorage) => unknown][] = [
  ['storePresets', (s) => storePresets(s, [1, 2])],
  ['resetPresets', (s) => resetPresets(s)],
  ['storeSchemes', (s) => storeSchemes(s, [])],
  ['saveScheme', (s) => saveScheme(s, 'B', [60], [{ x: 0.5, length: 0.3, material: 1 }], 5)],
  ['deleteScheme', (s) => deleteScheme(s, 'A')],
  ['storeScene', (s) => storeScene(s, [])],
  ['storeCurrentSet', (s) => storeCurrentSet(s, { type: 'scheme', name: 'A' })],
  ['storeCurrentSet none', (s) => storeCurrentSet(s, null)],
  ['storeFlag', (s) => storeFlag(s, 'haptics', false)],
  ['storeNumberSetting', (s) => storeNumberSetting(s, 'measure', 3)],
  ['storeAccent', (s) => storeAccent(s, 'off')],
  ['storeLanguage', (s) => storeLanguage(s, 'es')],
  ['setLanguage', (s) => setLanguage(s, 'es')],
  ['storePractice', (s) => storePractice(s, practiceOff())],
  ['storeJournal', (s) => storeJournal(s, [JSON.parse(session)])],
  ['storeJournal none', (s) => storeJournal(s, [])],
  ['storeOpenSession', (s) => storeOpenSession(s, JSON.parse(session))],
  ['storeTake', (s) => storeTake(s, JSON.parse(take))],
];

test('a refused or full storage swallows every write and keeps what it held', () => {
  const makers: readonly [string, () => MaybeStorage][] = [
    ['no storage', () => null],
    ['every read refused', () => fakeStorage(storedTexts, 'readThrows')],
    ['quota exceeded', () => fakeStorage(storedTexts, 'writeThrows')],
  ];
  for (const [label, make] of makers) {
    for (const [name, write] of everyWrite) {
      const storage = make();
      assert.doesNotThrow(() => write(storage), `${name} with ${label}`);
      if (storage)
        assert.deepEqual(Object.fromEntries((storage as ReturnType<typeof fakeStorage>).items), storedTexts);
    }
  }
  setLanguage(null, 'en');
});

test('a value JSON cannot encode is dropped like a failed write', () => {
  const storage = fakeStorage();
  const cyclic: unknown[] = [];
  cyclic.push(cyclic);
  assert.doesNotThrow(() => storePresets(storage, cyclic as number[]));
  assert.doesNotThrow(() =>
    storeScene(storage, [{ x: 0.5, length: 0.3, material: 1, bpm: 10n as unknown as number }]),
  );
  assert.equal(storage.items.size, 0);
});

test('the page storage is none where touching localStorage throws', async () => {
  const { pageStorage } = await import('../../src/store/storage_access.ts');
  const descriptor = Object.getOwnPropertyDescriptor(globalThis, 'localStorage');
  Object.defineProperty(globalThis, 'localStorage', {
    configurable: true,
    get() {
      throw new DOMException('storage disabled', 'SecurityError');
    },
  });
  try {
    assert.equal(pageStorage(), null);
  } finally {
    if (descriptor) Object.defineProperty(globalThis, 'localStorage', descriptor);
    else delete (globalThis as { localStorage?: unknown }).localStorage;
  }
});
