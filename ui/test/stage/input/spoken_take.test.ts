import { test } from 'node:test';
import assert from 'node:assert/strict';
import { spokenTake } from '../../../src/stage/input/spoken_take.ts';
import type { TakeRecord } from '../../../src/music/timing/take_record.ts';
import { uiText, useLanguage } from '../../../src/texts/localisation.ts';

const take = (
  beats: number,
  meanMs: number,
  spreadMs: number,
  missed: number,
  extra: number,
): TakeRecord => ({
  at: 0,
  beats,
  meanMs,
  spreadMs,
  medianAbsMs: 0,
  driftMsPerMin: 0,
  missed,
  extra,
  balls: [],
  positions: [],
});

test('a take ends in one sentence: beats, early or late in whole ms, spread, missed and extra', () => {
  const texts = { ui: uiText };
  const cases: ['en' | 'es', TakeRecord, string][] = [
    [
      'en',
      take(40, 12.4, 8.6, 2, 1),
      'Take: 40 beats played, 12 ms late on average, spread 9 ms, 2 missed, 1 extra.',
    ],
    [
      'en',
      take(12, -7.5, 3, 0, 0),
      'Take: 12 beats played, 8 ms early on average, spread 3 ms, 0 missed, 0 extra.',
    ],
    ['en', take(0, 0, 0, 16, 3), 'Take: 0 beats played, 16 missed, 3 extra.'],
    [
      'es',
      take(40, 12.4, 8.6, 2, 1),
      'Toma: 40 golpes tocados, 12 ms tarde de media, dispersión 9 ms, 2 perdidos, 1 de más.',
    ],
    [
      'es',
      take(5, -3, 1, 1, 0),
      'Toma: 5 golpes tocados, 3 ms antes de media, dispersión 1 ms, 1 perdidos, 0 de más.',
    ],
  ];
  try {
    for (const [language, record, said] of cases) {
      useLanguage(language);
      assert.equal(spokenTake(texts, record), said);
    }
  } finally {
    useLanguage('en');
  }
});
