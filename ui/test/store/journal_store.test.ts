import { test } from 'node:test';
import assert from 'node:assert/strict';
import { loadJournal, loadOpenSession, storeJournal } from '../../src/store/journal_store.ts';
import {
  JOURNAL_MAX_BYTES,
  JOURNAL_MAX_SESSIONS,
  type JournalSession,
} from '../../src/journal/journal_session.ts';
import { storeKeys } from '../../src/store/store_keys.ts';
import { fakeStorage } from './fake_storage.ts';

const T = Date.UTC(2026, 11, 14, 18, 0);
const piece = { kind: 'scheme', name: 'Etude', parts: [], startTempo: 90, topTempo: 96, tools: ['trainer'] };
const good = { start: T, end: T + 600_000, played: 540, pieces: [piece], takes: [] };

test('the journal reader keeps every good session and skips bad or foreign values one by one', () => {
  const stored = [
    good,
    null,
    'session',
    42,
    [good],
    { ...good, start: 'yesterday' },
    { ...good, start: T + 1e6, end: T }, // ends before it starts
    { ...good, start: -5, end: 10 }, // a clock before any build was made
    { ...good, start: T + 5e6, end: T + 5e6 + 30 * 86400_000 }, // a month long
    { ...good, start: T + 6e6, end: T + 7e6, pieces: [] },
    { ...good, start: T + 7e6, end: T + 8e6, pieces: [{ ...piece, kind: 'song' }] },
    { ...good, start: T + 8e6, end: T + 9e6, pieces: [{ ...piece, startTempo: Infinity }] },
    // Kept, with what is wrong in it mended: clamped tempos, a long name cut, unknown tools and
    // takes dropped, more played than the span allows cut to the span.
    {
      start: T - 9e6,
      end: T - 8.94e6,
      played: 1e9,
      pieces: [
        {
          kind: 'set',
          name: 'x'.repeat(99),
          parts: ['A', 7, 'B'],
          startTempo: 0,
          topTempo: 999,
          tools: ['gap', 'magic'],
        },
      ],
      takes: [{ at: T, beats: 8.4, meanMs: 3, spreadMs: 11 }, { at: 'now' }],
      extra: true,
    },
  ];
  const storage = fakeStorage({ [storeKeys.journal]: JSON.stringify(stored) });
  assert.deepEqual(loadJournal(storage), [
    {
      start: T - 9e6,
      end: T - 8.94e6,
      played: 60,
      pieces: [
        {
          kind: 'set',
          name: 'x'.repeat(40),
          parts: ['A', 'B'],
          startTempo: 1,
          topTempo: 300,
          tools: ['gap'],
        },
      ],
      takes: [{ at: T, beats: 8, meanMs: 3, spreadMs: 11 }],
    },
    good,
  ]);
  for (const text of ['not JSON', '{"sessions":[]}', 'null', '']) {
    assert.deepEqual(loadJournal(fakeStorage({ [storeKeys.journal]: text })), [], text);
  }
  assert.deepEqual(loadJournal(fakeStorage({}, 'readThrows')), []);
  assert.equal(loadOpenSession(fakeStorage({ [storeKeys.journalOpen]: '{"start":1}' })), null);
});

test('the stored journal keeps the newest sessions within its count and its size', () => {
  const many: JournalSession[] = Array.from({ length: JOURNAL_MAX_SESSIONS + 5 }, (_, i) => ({
    ...(good as JournalSession),
    start: T + i * 1e6,
    end: T + i * 1e6 + 1000,
    played: 1,
  }));
  const storage = fakeStorage();
  storeJournal(storage, many);
  const kept = loadJournal(storage);
  assert.equal(kept.length, JOURNAL_MAX_SESSIONS);
  assert.equal(kept[0]!.start, many[5]!.start);
  assert.ok(storage.items.get(storeKeys.journal)!.length < JOURNAL_MAX_BYTES);

  const long = 'n'.repeat(40);
  const heavy = many.map((s) => ({
    ...s,
    pieces: Array(4).fill({ ...piece, name: long, parts: Array(12).fill(long) }),
  }));
  storeJournal(storage, heavy);
  const text = storage.items.get(storeKeys.journal)!;
  assert.ok(text.length <= JOURNAL_MAX_BYTES, `${text.length} characters`);
  assert.equal(loadJournal(storage).at(-1)!.start, heavy.at(-1)!.start);

  storeJournal(storage, []);
  assert.equal(storage.items.has(storeKeys.journal), false);
  // A full storage drops the write; the page goes on.
  storeJournal(fakeStorage({}, 'writeThrows'), many);
});
