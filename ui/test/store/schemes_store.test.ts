import { test } from 'node:test';
import assert from 'node:assert/strict';
import { deleteScheme, loadSchemes, saveScheme } from '../../src/store/schemes_store.ts';
import { practiceOff } from '../../src/store/practice_store.ts';
import { storeKeys } from '../../src/store/store_keys.ts';
import { fakeStorage } from './fake_storage.ts';

const ball = { x: 0.5, length: 0.3, material: 1 };
const stored = (list: unknown) => fakeStorage({ [storeKeys.schemes]: JSON.stringify(list) });
const names = (list: readonly { name: string }[]) => list.map((scheme) => scheme.name);

test('schemes read newest first; equal times keep their stored order and a missing time sorts last', () => {
  const storage = stored([
    { name: 'old', presets: [], savedAt: 10 },
    { name: 'undated', presets: [] },
    { name: 'tie 1', presets: [], savedAt: 50 },
    { name: 'new', presets: [], savedAt: 90 },
    { name: 'tie 2', presets: [], savedAt: 50 },
    { name: 'tie 3', presets: [], savedAt: 50 },
  ]);
  assert.deepEqual(names(loadSchemes(storage)), ['new', 'tie 1', 'tie 2', 'tie 3', 'old', 'undated']);
});

test('malformed scheme records are skipped and the good ones kept, checked field by field', () => {
  const storage = stored([
    null,
    'scheme',
    [1],
    { presets: [] },
    { name: 7, presets: [] },
    { name: '   ', presets: [] },
    { name: 'no presets' },
    { name: 'presets object', presets: { 0: 60 } },
    {
      name: '  Kept  ',
      presets: [400, 60, 'x', 2.5],
      balls: [{ x: 3, length: 0.3 }, { y: 1 }],
      savedAt: 5,
      extra: 1,
    },
    { name: 'No balls', presets: [], balls: 'none', savedAt: 'yesterday' },
  ]);
  assert.deepEqual(loadSchemes(storage), [
    { name: 'Kept', presets: [3, 60, 300], balls: [{ x: 1, length: 0.3, material: 0 }], savedAt: 5 },
    { name: 'No balls', presets: [], balls: [], savedAt: 0 },
  ]);
  for (const text of ['', 'not JSON', '{"name":"A","presets":[]}', 'null']) {
    assert.deepEqual(loadSchemes(fakeStorage({ [storeKeys.schemes]: text })), [], text);
  }
});

test('saving puts the new scheme first, replaces its name and stores the fields in order', () => {
  const storage = stored([
    { name: 'A', presets: [60], balls: [], savedAt: 10 },
    { name: 'B', presets: [], balls: [], savedAt: 20 },
    { name: 'broken' },
  ]);
  const list = saveScheme(storage, ' A ', [140, 60], [{ ...ball, seq: 3, playing: true }], 30);
  assert.deepEqual(names(list), ['A', 'B']);
  assert.deepEqual(list[0], {
    name: 'A',
    presets: [60, 140],
    balls: [{ ...ball, playing: true, seq: 3 }],
    savedAt: 30,
  });
  assert.equal(
    storage.items.get(storeKeys.schemes),
    '[{"name":"A","presets":[140,60],"balls":[{"x":0.5,"length":0.3,"material":1,"seq":3,"playing":true}],"savedAt":30},' +
      '{"name":"B","presets":[],"balls":[],"savedAt":20}]',
  );
  assert.deepEqual(loadSchemes(storage), list);
  assert.deepEqual(names(saveScheme(storage, 'a', [], [], 40)), ['a', 'A', 'B']);
});

test('a blank name stores nothing; deleting removes every scheme of exactly that name', () => {
  const storage = stored([
    { name: 'A', presets: [], savedAt: 3 },
    { name: 'a', presets: [], savedAt: 2 },
    { name: 'A', presets: [], savedAt: 1 },
    { name: 7 },
  ]);
  const before = storage.items.get(storeKeys.schemes);
  assert.deepEqual(names(saveScheme(storage, '   ', [], [], 9)), ['A', 'a', 'A']);
  assert.equal(storage.items.get(storeKeys.schemes), before);
  assert.deepEqual(names(deleteScheme(storage, 'A')), ['a']);
  assert.equal(storage.items.get(storeKeys.schemes), '[{"name":"a","presets":[],"balls":[],"savedAt":2}]');
  assert.deepEqual(names(deleteScheme(storage, 'missing')), ['a']);
});

test('a scheme carries its practice settings; without them, or from an older build, it has none', () => {
  const storage = fakeStorage();
  const practice = { ...practiceOff(), countIn: 1 };
  const list = saveScheme(storage, 'Drill', [60], [], 5, { practice });
  assert.deepEqual(list[0]!.practice, practice);
  assert.deepEqual(loadSchemes(storage)[0]!.practice, practice);
  assert.equal('practice' in saveScheme(storage, 'Plain', [], [], 6)[0]!, false);
  const stored = (practiceField: string) =>
    loadSchemes(
      fakeStorage({ [storeKeys.schemes]: `[{"name":"A","presets":[],"savedAt":1${practiceField}}]` }),
    )[0]!;
  assert.equal('practice' in stored(',"practice":"fast"'), false);
  assert.deepEqual(stored(',"practice":{"countIn":9}')!.practice, { ...practiceOff(), countIn: 2 });
});
