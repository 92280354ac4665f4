// One practice session as the journal keeps it: when it began and ended, how long something
// swung (pauses not counted), what was played with its tempos and practice tools, and the timing
// summaries of the takes heard. The stored form is an external format (README, "Practice
// journal"): `sessionFromJson` reads what any build of it wrote and skips what it cannot read.

/** Bumped, with a new storage key, when the record changes in a way older builds cannot read. */
export const JOURNAL_VERSION = 1;
/** Sessions kept: about a year of daily practice with several sessions a day. */
export const JOURNAL_MAX_SESSIONS = 2000;
/** The stored list's text at most (in UTF-16 code units, as web storage counts it): a fifth of the 5 MB a web view gives an origin's storage, so
 *  the scene, the schemes and the routines always keep room. A typical session takes about 200
 *  bytes, so the count is what binds; sessions with many long names are kept fewer. */
export const JOURNAL_MAX_BYTES = 1024 * 1024;
/** Pieces named in one session; more are played (and counted) but not named. */
export const MAX_PIECES = 4;
/** Routine parts named in one piece, in the order first reached. */
export const MAX_PARTS = 12;
/** Takes summarised in one session. */
export const MAX_TAKES = 16;
/** A name as long as a scheme's name may be, with room for a starter set's id. */
export const MAX_NAME = 40;

export type PieceKind = 'set' | 'scheme' | 'routine' | 'scene';
export type PracticeTool = 'countIn' | 'trainer' | 'gap' | 'timer';
export const PIECE_KINDS: readonly PieceKind[] = ['set', 'scheme', 'routine', 'scene'];
export const PRACTICE_TOOLS: readonly PracticeTool[] = ['countIn', 'trainer', 'gap', 'timer'];

/** What swung: a starter set by its id, a scheme or routine by its name, or a free scene (''). */
export interface Piece {
  kind: PieceKind;
  name: string;
  /** A routine's parts, in the order they were first reached. */
  parts: string[];
  /** The lead ball's tempo when the piece first swung in the session. */
  startTempo: number;
  /** The highest tempo the lead reached (the trainer's steps included). */
  topTempo: number;
  tools: PracticeTool[];
}

/** How steady one take was; left empty until the page hears the player. */
export interface TakeSummary {
  /** When the take began, ms since the epoch. */
  at: number;
  beats: number;
  /** Mean offset from the beat, ms (late is positive). */
  meanMs: number;
  /** Standard deviation of the offsets, ms. */
  spreadMs: number;
}

export interface JournalSession {
  /** ms since the epoch. */
  start: number;
  /** ms since the epoch: the end of the last swing. */
  end: number;
  /** Seconds swinging, pauses and stops not counted. */
  played: number;
  pieces: Piece[];
  takes: TakeSummary[];
}

const isObject = (value: unknown): value is Record<string, unknown> =>
  typeof value === 'object' && value !== null && !Array.isArray(value);
const isNumber = (value: unknown): value is number => typeof value === 'number' && Number.isFinite(value);

const tempo = (value: unknown): number | null =>
  isNumber(value) ? Math.min(300, Math.max(1, Math.round(value * 10) / 10)) : null;

function nameOf(value: unknown): string | null {
  return typeof value === 'string' ? value.slice(0, MAX_NAME) : null;
}

function pieceFromJson(value: unknown): Piece | null {
  if (!isObject(value)) return null;
  const kind = PIECE_KINDS.find((k) => k === value.kind);
  const name = nameOf(value.name);
  const startTempo = tempo(value.startTempo);
  const topTempo = tempo(value.topTempo);
  if (!kind || name === null || startTempo === null || topTempo === null) return null;
  const parts = Array.isArray(value.parts)
    ? value.parts.flatMap((p) => {
        const part = nameOf(p);
        return part === null ? [] : [part];
      })
    : [];
  const listed: unknown[] = Array.isArray(value.tools) ? value.tools : [];
  const tools = PRACTICE_TOOLS.filter((t) => listed.includes(t));
  return {
    kind,
    name,
    parts: parts.slice(0, MAX_PARTS),
    startTempo,
    topTempo: Math.max(startTempo, topTempo),
    tools,
  };
}

function takeFromJson(value: unknown): TakeSummary | null {
  if (!isObject(value)) return null;
  const { at, beats, meanMs, spreadMs } = value;
  if (!isNumber(at) || !isNumber(beats) || !isNumber(meanMs) || !isNumber(spreadMs)) return null;
  return { at, beats: Math.max(0, Math.round(beats)), meanMs, spreadMs: Math.max(0, spreadMs) };
}

/** Earliest and latest instants a session may name: anything else is a damaged clock or value. */
const EARLIEST = Date.UTC(2000, 0, 1);
const LATEST = Date.UTC(2200, 0, 1);
/** A session longer than this is no practice session but a damaged record. */
const LONGEST = 7 * 24 * 3600 * 1000;

/** The session a stored value holds, or null for anything that is not one. */
export function sessionFromJson(value: unknown): JournalSession | null {
  if (!isObject(value)) return null;
  const { start, end, played } = value;
  if (!isNumber(start) || !isNumber(end) || !isNumber(played)) return null;
  if (start < EARLIEST || end > LATEST || end < start || end - start > LONGEST) return null;
  const pieces = Array.isArray(value.pieces)
    ? value.pieces.flatMap((p) => {
        const piece = pieceFromJson(p);
        return piece ? [piece] : [];
      })
    : [];
  if (pieces.length === 0) return null;
  const takes = Array.isArray(value.takes)
    ? value.takes.flatMap((t) => {
        const take = takeFromJson(t);
        return take ? [take] : [];
      })
    : [];
  return {
    start: Math.round(start),
    end: Math.round(end),
    played: Math.min(Math.max(0, Math.round(played)), Math.ceil((end - start) / 1000)),
    pieces: pieces.slice(0, MAX_PIECES),
    takes: takes.slice(0, MAX_TAKES),
  };
}

/** The sessions a stored list holds, oldest first; whatever is not a session is skipped. */
export function journalFromJson(value: unknown): JournalSession[] {
  if (!Array.isArray(value)) return [];
  const sessions = value.flatMap((v) => {
    const session = sessionFromJson(v);
    return session ? [session] : [];
  });
  return boundedJournal(sessions.sort((a, b) => a.start - b.start));
}

/** Adds a session in its place by start time; one that starts where a kept one does replaces it
 *  (a session still going is saved again as it grows). */
export function withSession(journal: readonly JournalSession[], session: JournalSession): JournalSession[] {
  const kept = journal.filter((s) => s.start !== session.start);
  const at = kept.findIndex((s) => s.start > session.start);
  if (at < 0) kept.push(session);
  else kept.splice(at, 0, session);
  return boundedJournal(kept);
}

/** The newest sessions within the count: the oldest go first. */
export function boundedJournal(journal: JournalSession[]): JournalSession[] {
  return journal.length > JOURNAL_MAX_SESSIONS ? journal.slice(-JOURNAL_MAX_SESSIONS) : journal;
}

/** The stored text of the newest sessions within both limits. The list is written whole once;
 *  only a list past the size limit is measured record by record to find what to drop. */
export function journalText(journal: readonly JournalSession[]): string {
  const kept = boundedJournal([...journal]);
  const text = JSON.stringify(kept);
  if (text.length <= JOURNAL_MAX_BYTES) return text;
  // The list's brackets, and a comma between each two records.
  let bytes = 1;
  let first = kept.length;
  while (first > 0) {
    const next = bytes + JSON.stringify(kept[first - 1]).length + 1;
    if (next > JOURNAL_MAX_BYTES) break;
    bytes = next;
    first -= 1;
  }
  return JSON.stringify(kept.slice(first));
}

/** Every practice tool any piece of the session used, in their fixed order. */
export function sessionTools(session: JournalSession): PracticeTool[] {
  return PRACTICE_TOOLS.filter((t) => session.pieces.some((p) => p.tools.includes(t)));
}
