// Practice sessions from what the stage did, as a pure step over events: each event carries its
// own time (ms since the epoch), so a test writes a session down as a table. A session begins
// when something starts swinging; pauses and stops inside it are not counted as played; it ends
// when the stage stays still longer than SESSION_GAP_MS (seen at the next event or tick) or when
// the window closes. A scene that never swings makes no session.

import {
  MAX_PARTS,
  MAX_PIECES,
  MAX_TAKES,
  PRACTICE_TOOLS,
  type JournalSession,
  type Piece,
  type PieceKind,
  type PracticeTool,
  type TakeSummary,
} from './journal_session.ts';

/** Five minutes: long enough to turn a page, tune, drink or change a setting and come back to
 *  the same session; longer than a player leaves a practice they mean to continue. */
export const SESSION_GAP_MS = 5 * 60 * 1000;
/** Less than this swinging is a ball let go by mistake, not practice. */
export const MIN_PLAYED_MS = 1000;

/** What is swinging, as the stage knows it. */
export interface PlayedPiece {
  kind: PieceKind;
  name: string;
  /** The lead ball's tempo now. */
  tempo: number;
  tools: readonly PracticeTool[];
}

export type JournalEvent =
  /** Something starts swinging, or swings on after a pause; a new piece when it changed. */
  | { kind: 'start' | 'resume'; at: number; piece: PlayedPiece }
  | { kind: 'pause' | 'stop'; at: number }
  /** A routine reached one of its parts. */
  | { kind: 'part'; at: number; name: string }
  /** A take heard while the session goes on: its timing summary joins the session. */
  | { kind: 'take'; at: number; take: TakeSummary }
  /** The lead's tempo now (the trainer moved it). */
  | { kind: 'tempo'; at: number; tempo: number }
  /** Nothing happened: a long stillness ends the session. */
  | { kind: 'tick'; at: number }
  /** The window is going away: the session ends now. */
  | { kind: 'close'; at: number };

interface OpenSession {
  start: number;
  /** ms swung in spans already closed. */
  playedMs: number;
  /** When the present span of swinging began; null while still. */
  swingingSince: number | null;
  /** The end of the last span (or its start while it runs). */
  lastSwing: number;
  pieces: Piece[];
  /** Index of the piece swinging now in `pieces`, or -1 when it was not named (past the limit). */
  current: number;
  /** The newest takes, oldest first. */
  takes: TakeSummary[];
}

export interface RecorderState {
  open: OpenSession | null;
}

export const IDLE_RECORDER: RecorderState = { open: null };

export interface RecorderStep {
  state: RecorderState;
  /** A session that ended at this event (played long enough to keep). */
  ended: JournalSession | null;
}

const sameTools = (tools: readonly PracticeTool[]) => PRACTICE_TOOLS.filter((t) => tools.includes(t));

function freshPiece(p: PlayedPiece): Piece {
  return {
    kind: p.kind,
    name: p.name,
    parts: [],
    startTempo: p.tempo,
    topTempo: p.tempo,
    tools: sameTools(p.tools),
  };
}

/** The session's pieces with `p` swinging now: merged into the same piece when it came before. */
function withPiece(open: OpenSession, p: PlayedPiece): OpenSession {
  const pieces = open.pieces.map((x) => ({ ...x, parts: [...x.parts], tools: [...x.tools] }));
  let current = pieces.findIndex((x) => x.kind === p.kind && x.name === p.name);
  if (current < 0 && pieces.length < MAX_PIECES) current = pieces.push(freshPiece(p)) - 1;
  const piece = pieces[current];
  if (piece) {
    piece.topTempo = Math.max(piece.topTempo, p.tempo);
    piece.tools = sameTools([...piece.tools, ...p.tools]);
  }
  return { ...open, pieces, current };
}

function swungMs(open: OpenSession, at: number): number {
  return open.playedMs + (open.swingingSince === null ? 0 : Math.max(0, at - open.swingingSince));
}

/** The session as it stands at `at` (a span still swinging counted up to `at`). */
export function sessionSoFar(open: OpenSession, at: number): JournalSession {
  const end = open.swingingSince === null ? open.lastSwing : Math.max(open.lastSwing, at);
  return {
    start: open.start,
    end,
    played: Math.round(swungMs(open, at) / 1000),
    pieces: open.pieces.map((p) => ({ ...p, parts: [...p.parts], tools: [...p.tools] })),
    takes: open.takes.map((t) => ({ ...t })),
  };
}

/** The open session, if any, as it stands at `at`; null when none is worth keeping yet. */
export function currentSession(state: RecorderState, at: number): JournalSession | null {
  const open = state.open;
  if (!open || swungMs(open, at) < MIN_PLAYED_MS) return null;
  return sessionSoFar(open, at);
}

function closed(open: OpenSession, at: number): JournalSession | null {
  return swungMs(open, at) >= MIN_PLAYED_MS ? sessionSoFar(open, at) : null;
}

function stopSwinging(open: OpenSession, at: number): OpenSession {
  if (open.swingingSince === null) return open;
  const until = Math.max(at, open.swingingSince);
  return { ...open, playedMs: swungMs(open, until), swingingSince: null, lastSwing: until };
}

/** One event on: the new state, and the session that ended with it, if any. */
export function recordEvent(state: RecorderState, event: JournalEvent): RecorderStep {
  let open = state.open;
  let ended: JournalSession | null = null;
  // A stillness longer than the gap ended the session where the swinging stopped.
  if (open && open.swingingSince === null && event.at - open.lastSwing > SESSION_GAP_MS) {
    ended = closed(open, open.lastSwing);
    open = null;
  }
  switch (event.kind) {
    case 'start':
    case 'resume': {
      open ??= {
        start: event.at,
        playedMs: 0,
        swingingSince: null,
        lastSwing: event.at,
        pieces: [],
        current: -1,
        takes: [],
      };
      if (open.swingingSince === null) open = { ...open, swingingSince: event.at, lastSwing: event.at };
      open = withPiece(open, event.piece);
      break;
    }
    case 'pause':
    case 'stop':
      if (open) open = stopSwinging(open, event.at);
      break;
    case 'part': {
      const piece = open?.pieces[open.current];
      if (open && piece && !piece.parts.includes(event.name) && piece.parts.length < MAX_PARTS) {
        const pieces = [...open.pieces];
        pieces[open.current] = { ...piece, parts: [...piece.parts, event.name] };
        open = { ...open, pieces };
      }
      break;
    }
    case 'tempo': {
      const piece = open?.pieces[open.current];
      if (open && piece && open.swingingSince !== null && event.tempo > piece.topTempo) {
        const pieces = [...open.pieces];
        pieces[open.current] = { ...piece, topTempo: event.tempo };
        open = { ...open, pieces };
      }
      break;
    }
    case 'take':
      // A take heard with nothing swinging had nothing to be timed against.
      if (open) open = { ...open, takes: [...open.takes, { ...event.take }].slice(-MAX_TAKES) };
      break;
    case 'tick':
      break;
    case 'close':
      if (open) {
        const last = stopSwinging(open, event.at);
        ended = closed(last, last.lastSwing);
        open = null;
      }
      break;
  }
  return { state: { open }, ended };
}
