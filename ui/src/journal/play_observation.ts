// What the stage is playing, looked at now and then, turned into the recorder's events: the
// difference between two looks says whether something started, paused, stopped, changed piece or
// part, or reached another tempo. Pure; the session's own reading is in stage/session/journal_watch.

import type { JournalEvent, PlayedPiece } from './session_recorder.ts';

export interface PlayObservation {
  /** Something sounds and the stage is not paused. */
  swinging: boolean;
  paused: boolean;
  /** What is on the stage; null while nothing sounds. */
  piece: PlayedPiece | null;
  /** The routine's part on the stage, if a routine plays. */
  part: string | null;
}

export const STILL: PlayObservation = { swinging: false, paused: false, piece: null, part: null };

const samePiece = (a: PlayedPiece | null, b: PlayedPiece | null) =>
  a !== null && b !== null && a.kind === b.kind && a.name === b.name;

/** The events that lead from the look `before` to the look `now`, taken at `at`. */
export function eventsBetween(before: PlayObservation, now: PlayObservation, at: number): JournalEvent[] {
  const events: JournalEvent[] = [];
  if (now.swinging && now.piece) {
    const piece = now.piece;
    if (!before.swinging) {
      const kind =
        before.paused && now.part === before.part && samePiece(before.piece, piece) ? 'resume' : 'start';
      events.push({ kind, at, piece });
    } else if (!samePiece(before.piece, piece)) {
      events.push({ kind: 'start', at, piece });
    } else if (piece.tempo !== before.piece?.tempo) {
      events.push({ kind: 'tempo', at, tempo: piece.tempo });
    }
    if (now.part !== null && (now.part !== before.part || !before.swinging))
      events.push({ kind: 'part', at, name: now.part });
  } else if (before.swinging) {
    events.push({ kind: now.paused ? 'pause' : 'stop', at });
  }
  if (events.length === 0) events.push({ kind: 'tick', at });
  return events;
}
