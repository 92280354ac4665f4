import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
  loadPractice,
  practiceFromJson,
  practiceOff,
  storePractice,
  type PracticeSettings,
} from '../../src/store/practice_store.ts';
import { storeKeys } from '../../src/store/store_keys.ts';
import { fakeStorage } from './fake_storage.ts';
import { checkPractice } from './store_readers.ts';

const read = (text: string) => loadPractice(fakeStorage({ [storeKeys.practice]: text }));

test('practice settings read back exactly as stored', () => {
  const settings: PracticeSettings = {
    countIn: 2,
    trainer: { on: true, step: -2.5, every: 8, unit: 'seconds', target: 72.5 },
    gap: { on: true, play: 3, mute: 1, random: 12.5 },
    timer: { minutes: 45 },
  };
  const storage = fakeStorage();
  storePractice(storage, settings);
  assert.equal(
    storage.items.get(storeKeys.practice),
    '{"countIn":2,"trainer":{"on":true,"step":-2.5,"every":8,"unit":"seconds","target":72.5},' +
      '"gap":{"on":true,"play":3,"mute":1,"random":12.5},"timer":{"minutes":45}}',
  );
  assert.deepEqual(loadPractice(storage), settings);
});

test('missing parts are off, bad values clamp or turn their part off', () => {
  const off = practiceOff();
  const cases: [string, string, (p: PracticeSettings) => unknown, unknown][] = [
    ['no object at all', '[1,2]', (p) => p, off],
    ['not JSON', '{countIn', (p) => p, off],
    ['JSON null', 'null', (p) => p, off],
    ['an empty object', '{}', (p) => p, off],
    ['count-in 5 clamps to 2', '{"countIn":5}', (p) => p.countIn, 2],
    ['count-in 1.5 rounds to 2', '{"countIn":1.5}', (p) => p.countIn, 2],
    ['count-in as text is off', '{"countIn":"2"}', (p) => p.countIn, 0],
    [
      'a step of 50 clamps to 20',
      '{"trainer":{"on":true,"step":50,"target":200}}',
      (p) => p.trainer.step,
      20,
    ],
    ['a trainer without a target is off', '{"trainer":{"on":true,"step":5}}', (p) => p.trainer.on, false],
    [
      'a trainer whose step is text is off',
      '{"trainer":{"on":true,"step":"5","target":99}}',
      (p) => p.trainer.on,
      false,
    ],
    ['"on" must be exactly true', '{"trainer":{"on":1,"step":5,"target":99}}', (p) => p.trainer.on, false],
    ['every 100 bars clamps to 64', '{"trainer":{"every":100,"unit":"bars"}}', (p) => p.trainer.every, 64],
    ['every 100 seconds stays', '{"trainer":{"every":100,"unit":"seconds"}}', (p) => p.trainer.every, 100],
    ['every 0 clamps to 1', '{"trainer":{"every":0}}', (p) => p.trainer.every, 1],
    ['an unknown unit reads as bars', '{"trainer":{"unit":"beats"}}', (p) => p.trainer.unit, 'bars'],
    ['a target of 900 clamps to 300', '{"trainer":{"target":900}}', (p) => p.trainer.target, 300],
    ['play 0 clamps to 1', '{"gap":{"on":true,"play":0}}', (p) => p.gap.play, 1],
    ['rest 40 clamps to 16', '{"gap":{"mute":40}}', (p) => p.gap.mute, 16],
    ['a share of 95 clamps to 90', '{"gap":{"random":95}}', (p) => p.gap.random, 90],
    ['a share of -1 clamps to 0', '{"gap":{"random":-1}}', (p) => p.gap.random, 0],
    ['a gap given as a list is off', '{"gap":[true]}', (p) => p.gap, off.gap],
    ['a session of 500 minutes clamps to 180', '{"timer":{"minutes":500}}', (p) => p.timer.minutes, 180],
    ['a session length as text is none', '{"timer":{"minutes":"30"}}', (p) => p.timer.minutes, 0],
  ];
  for (const [name, text, pick, expected] of cases) {
    const settings = read(text);
    assert.deepEqual(pick(settings), expected, name);
    assert.equal(checkPractice(settings), null, name);
  }
});

test('a reader of any value never throws and keeps everything in range', () => {
  const hostile: unknown[] = [
    undefined,
    42,
    'text',
    { countIn: Infinity, trainer: { every: -Infinity, step: NaN }, gap: null, timer: [] },
    { trainer: { unit: { toString: () => 'bars' } }, timer: { minutes: 1e308 } },
    Object.create(null),
  ];
  for (const value of hostile) assert.equal(checkPractice(practiceFromJson(value)), null);
});
