import { test } from 'node:test';
import assert from 'node:assert/strict';
import { loadTakes, MAX_TAKES_KEPT, storeTake } from '../../src/store/takes_store.ts';
import type { TakeRecord } from '../../src/music/timing/take_record.ts';
import { storeKeys } from '../../src/store/store_keys.ts';
import { fakeStorage } from './fake_storage.ts';

const T = Date.UTC(2026, 11, 18, 9, 0);
const good: TakeRecord = {
  at: T,
  beats: 40,
  meanMs: 12.5,
  spreadMs: 9,
  medianAbsMs: 11,
  driftMsPerMin: -3,
  missed: 2,
  extra: 1,
  balls: [{ ball: 1, beats: 40, meanMs: 12.5, spreadMs: 9, missed: 2 }],
  positions: [{ position: 0, beats: 10, meanMs: 4 }],
};

const stored = (value: unknown) => fakeStorage({ [storeKeys.takes]: JSON.stringify(value) });

test('stored takes read back; what is not a list reads as none', () => {
  const cases: [string, string | undefined, TakeRecord[]][] = [
    ['nothing stored', undefined, []],
    ['a good list', JSON.stringify([good]), [good]],
    ['not JSON', '[{"at":', []],
    ['an object', JSON.stringify({ takes: [good] }), []],
    ['a number', '42', []],
    ['null', 'null', []],
  ];
  for (const [name, text, expected] of cases) {
    const storage = fakeStorage(text === undefined ? {} : { [storeKeys.takes]: text });
    assert.deepEqual(loadTakes(storage), expected, name);
  }
});

test('a damaged take is absent, its neighbours kept; a damaged ball or beat of the bar is dropped', () => {
  const bad: [string, unknown][] = [
    ['not a record', 'take'],
    ['a list', [good]],
    ['no moment', { ...good, at: undefined }],
    ['a moment before the epoch', { ...good, at: -1 }],
    ['a count as text', { ...good, beats: '40' }],
    ['a negative count', { ...good, missed: -1 }],
    ['an offset not finite', { ...good, meanMs: null }],
    ['an offset beyond a minute', { ...good, driftMsPerMin: 1e9 }],
    ['a negative spread', { ...good, spreadMs: -2 }],
    ['balls not a list', { ...good, balls: {} }],
    ['positions missing', { ...good, positions: undefined }],
  ];
  for (const [name, value] of bad) {
    assert.deepEqual(
      loadTakes(stored([good, value, { ...good, at: T + 1 }])),
      [good, { ...good, at: T + 1 }],
      name,
    );
  }
  const mended = loadTakes(
    stored([
      {
        ...good,
        beats: 40.4,
        balls: [
          good.balls[0],
          { ball: 2 },
          7,
          ...Array.from({ length: 20 }, (_, i) => ({ ...good.balls[0], ball: i + 3 })),
        ],
        positions: [{ position: 12, beats: 1, meanMs: 0 }, good.positions[0]],
      },
    ]),
  );
  assert.equal(mended.length, 1);
  assert.equal(mended[0]!.beats, 40);
  assert.equal(mended[0]!.balls.length, 12);
  assert.deepEqual(mended[0]!.balls[0], good.balls[0]);
  assert.deepEqual(mended[0]!.positions, good.positions);
});

test('each take is added after those kept, the newest 100 kept', () => {
  const storage = fakeStorage();
  for (let i = 0; i < MAX_TAKES_KEPT + 5; i++) storeTake(storage, { ...good, at: T + i });
  const takes = loadTakes(storage);
  assert.equal(takes.length, MAX_TAKES_KEPT);
  assert.equal(takes[0]!.at, T + 5);
  assert.equal(takes.at(-1)!.at, T + MAX_TAKES_KEPT + 4);
});
