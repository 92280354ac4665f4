import { test } from 'node:test';
import assert from 'node:assert/strict';
import { journalCsv } from '../../src/journal/journal_csv.ts';
import type { JournalSession } from '../../src/journal/journal_session.ts';

const T = Date.UTC(2026, 11, 14, 17, 30);

const sessions: JournalSession[] = [
  {
    start: T,
    end: T + 20 * 60_000,
    played: 17 * 60 + 3,
    pieces: [
      {
        kind: 'routine',
        name: 'Drill, "fast"',
        parts: ['Warm-up', 'Fast'],
        startTempo: 100,
        topTempo: 112.5,
        tools: ['countIn', 'trainer'],
      },
      { kind: 'set', name: 'wave8', parts: [], startTempo: 60, topTempo: 60, tools: ['gap'] },
    ],
    takes: [],
  },
  {
    start: T + 86400_000,
    end: T + 86400_000 + 90_000,
    played: 90,
    pieces: [{ kind: 'scheme', name: '=HYPERLINK("x")', parts: [], startTempo: 72, topTempo: 72, tools: [] }],
    takes: [],
  },
];

const fixture =
  'start,end,minutes_played,played,kinds,parts,start_tempo,top_tempo,tools,takes\r\n' +
  '2026-12-14T18:30:00+01:00,2026-12-14T18:50:00+01:00,17.1,"Drill, ""fast"" + Wave",routine + set,Warm-up > Fast,100,112.5,countIn trainer gap,0\r\n' +
  `2026-12-15T18:30:00+01:00,2026-12-15T18:31:30+01:00,1.5,"'=HYPERLINK(""x"")",scheme,,72,72,,0\r\n`;

test('the journal CSV has one row per session, quoted where it must be and formulas kept as text', () => {
  const name = (p: { kind: string; name: string }) => (p.kind === 'set' ? 'Wave' : p.name);
  assert.equal(
    journalCsv(sessions, name, () => 60),
    fixture,
  );
  assert.equal(
    journalCsv([], name, () => 0),
    fixture.split('\r\n')[0] + '\r\n',
  );
});
