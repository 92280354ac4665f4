import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { spreadHistory } from '../../src/journal/journal_figures.ts';
import type { JournalSession, Piece, TakeSummary } from '../../src/journal/journal_session.ts';

function piece(kind: Piece['kind'], name: string): Piece {
  return { kind, name, parts: [], startTempo: 90, topTempo: 90, tools: [] };
}

const take = (at: number, spreadMs: number): TakeSummary => ({ at, beats: 32, meanMs: 4, spreadMs });

function session(start: number, pieces: Piece[], takes: TakeSummary[]): JournalSession {
  return { start, end: start + 60_000, played: 60, pieces, takes };
}

describe('the timing spread of a piece over time', () => {
  const etude = piece('scheme', 'Etude');
  const sessions = [
    session(3000, [etude], [take(3100, 12), take(3050, 18)]),
    // Two pieces: its takes cannot be told apart, so they count for neither.
    session(2000, [etude, piece('routine', 'Morning')], [take(2100, 99)]),
    session(1000, [piece('routine', 'Etude')], [take(1100, 77)]),
    session(500, [etude], []),
    session(100, [etude], [take(150, 25.5)]),
  ];
  const cases: [string, Piece, [number, number][]][] = [
    [
      'the takes of sessions that played it alone, oldest first',
      etude,
      [
        [150, 25.5],
        [3050, 18],
        [3100, 12],
      ],
    ],
    ['a routine of the same name is another piece', piece('routine', 'Etude'), [[1100, 77]]],
    ['a piece never heard has no points', piece('set', 'waltz'), []],
  ];
  for (const [what, chosen, expected] of cases) {
    test(what, () => {
      const points = spreadHistory(sessions, { kind: chosen.kind, name: chosen.name });
      assert.deepEqual(
        points.map((p) => [p.at, p.spreadMs]),
        expected,
      );
    });
  }
});
