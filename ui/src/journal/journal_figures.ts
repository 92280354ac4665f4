// The numbers the Journal shows and draws, from the kept sessions: minutes per day over the last
// weeks, the streak of days, and for one scheme, routine or starter set the tempos it was played
// at over time and how steady its takes were. Days are the player's local days, counted by a
// function handed in.

import type { JournalSession, PieceKind } from './journal_session.ts';

/** Days since the epoch in the player's time zone, for an instant in ms. */
export type DayOf = (ms: number) => number;

export interface DayMinutes {
  day: number;
  minutes: number;
}

/** Minutes played on each of the `days` days up to `today`, oldest first (a session counts on the
 *  day it began). Not rounded: a day played for seconds is still a day played. */
export function minutesPerDay(
  sessions: readonly JournalSession[],
  today: number,
  days: number,
  dayOf: DayOf,
): DayMinutes[] {
  const first = today - days + 1;
  const minutes = new Array<number>(days).fill(0);
  for (const s of sessions) {
    const i = dayOf(s.start) - first;
    if (i >= 0 && i < days) minutes[i]! += s.played / 60;
  }
  return minutes.map((m, i) => ({ day: first + i, minutes: m }));
}

/** Days in a row with practice, up to today; a day not yet practised today leaves yesterday's
 *  streak standing. */
export function streakDays(sessions: readonly JournalSession[], today: number, dayOf: DayOf): number {
  const practised = new Set(sessions.filter((s) => s.played > 0).map((s) => dayOf(s.start)));
  let day = practised.has(today) ? today : today - 1;
  let streak = 0;
  while (practised.has(day)) {
    streak += 1;
    day -= 1;
  }
  return streak;
}

export interface PieceKey {
  kind: PieceKind;
  name: string;
}

/** The schemes, routines and starter sets played, the latest played first. */
export function piecesPlayed(sessions: readonly JournalSession[]): PieceKey[] {
  const seen = new Map<string, PieceKey>();
  for (let i = sessions.length - 1; i >= 0; i--) {
    for (const p of sessions[i]!.pieces) {
      const key = `${p.kind}\u0000${p.name}`;
      if (p.kind !== 'scene' && !seen.has(key)) seen.set(key, { kind: p.kind, name: p.name });
    }
  }
  return [...seen.values()];
}

export interface TempoPoint {
  start: number;
  startTempo: number;
  topTempo: number;
}

/** The piece's tempos in each session that played it, oldest first. */
export function tempoHistory(sessions: readonly JournalSession[], piece: PieceKey): TempoPoint[] {
  return sessions.flatMap((s) => {
    const p = s.pieces.find((x) => x.kind === piece.kind && x.name === piece.name);
    return p ? [{ start: s.start, startTempo: p.startTempo, topTempo: p.topTempo }] : [];
  });
}

export interface SpreadPoint {
  /** When the take began, ms since the epoch. */
  at: number;
  beats: number;
  spreadMs: number;
}

/** The timing spread of every take heard on the piece, oldest first. A session's takes count for
 *  the piece only when it was the one piece the session played: of a session that played two,
 *  nothing tells which piece a take was heard on. */
export function spreadHistory(sessions: readonly JournalSession[], piece: PieceKey): SpreadPoint[] {
  return sessions
    .filter(
      (s) => s.pieces.length === 1 && s.pieces[0]!.kind === piece.kind && s.pieces[0]!.name === piece.name,
    )
    .flatMap((s) => s.takes.map((t) => ({ at: t.at, beats: t.beats, spreadMs: t.spreadMs })))
    .sort((a, b) => a.at - b.at);
}
