// The journal as CSV, one row per session, for a spreadsheet: times in ISO 8601 with the player's
// offset from UTC, minutes to a tenth, and every text quoted where it must be. A name that a
// spreadsheet would take for a formula is written as text.

import { sessionTools, type JournalSession, type Piece } from './journal_session.ts';

export const JOURNAL_CSV_HEADER = [
  'start',
  'end',
  'minutes_played',
  'played',
  'kinds',
  'parts',
  'start_tempo',
  'top_tempo',
  'tools',
  'takes',
];

/** A field as CSV holds it: quoted when it has a comma, a quote or a line break. */
export function csvField(text: string): string {
  const safe = /^[=+\-@\t\r]/.test(text) ? `'${text}` : text;
  return /[",\r\n]/.test(safe) ? `"${safe.replace(/"/g, '""')}"` : safe;
}

const two = (n: number) => String(n).padStart(2, '0');

/** `ms` as local ISO 8601 time, `offsetMinutes` east of UTC: 2026-12-18T10:30:00+01:00. */
export function isoLocal(ms: number, offsetMinutes: number): string {
  const local = new Date(ms + offsetMinutes * 60_000).toISOString().slice(0, 19);
  const sign = offsetMinutes < 0 ? '-' : '+';
  const off = Math.abs(offsetMinutes);
  return `${local}${sign}${two(Math.floor(off / 60))}:${two(off % 60)}`;
}

/**
 * One header line and one line per session, ended by CRLF as RFC 4180 has it.
 * `pieceName` gives each piece's name as the player reads it; `offsetOf` the player's offset
 * from UTC in minutes at an instant.
 */
export function journalCsv(
  sessions: readonly JournalSession[],
  pieceName: (piece: Piece) => string,
  offsetOf: (ms: number) => number,
): string {
  const rows = sessions.map((s) => {
    const fields = [
      isoLocal(s.start, offsetOf(s.start)),
      isoLocal(s.end, offsetOf(s.end)),
      (s.played / 60).toFixed(1),
      s.pieces.map(pieceName).join(' + '),
      s.pieces.map((p) => p.kind).join(' + '),
      s.pieces.flatMap((p) => p.parts).join(' > '),
      String(s.pieces[0]?.startTempo ?? ''),
      String(Math.max(...s.pieces.map((p) => p.topTempo))),
      sessionTools(s).join(' '),
      String(s.takes.length),
    ];
    return fields.map(csvField).join(',');
  });
  return [JOURNAL_CSV_HEADER.join(','), ...rows].map((line) => `${line}\r\n`).join('');
}
