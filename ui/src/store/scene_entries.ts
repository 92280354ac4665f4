// The stored scene entry: one record per ball, as the stage writes it and as it is trusted
// again after a read. Whatever the stored text holds, what comes out is a list of entries
// with only known fields, in a fixed order, each inside the range the stage can take.

import { clamp, roundHalfUp } from '../shared/numbers.ts';
import { isFiniteNumber, isRecord } from './storage_access.ts';
import { clampTempo } from '../shared/ranges.ts';
import { clampSubdivision, readAccents, type BeatLevel } from '../music/rhythm.ts';

/**
 * Fields in the order a checked entry holds them. `x` and `length` are fractions of the
 * window's width and height; `material`, `note` and `voicing` are only raised to 0 here
 * (the stage clamps them to its tables); `bpm` is not rounded.
 */
export interface StoredSceneEntry {
  x: number;
  length: number;
  material: number;
  note?: number;
  offset?: number;
  voicing?: number;
  bpm?: number;
  angle?: number;
  playing?: true;
  seq?: number;
  /**
   * The tone of a ball without a fixed note. `length` alone maps to another tone in a window of
   * another size, since the shortest thread depends on the ball radius of that start; written
   * last, so builds that do not know it drop it and read `length` as before.
   */
  tone?: number;
  /** Strikes per beat, 1..8; absent is 1. Older builds ignore it, as they ignore `accents`. */
  subdivision?: number;
  /** The ball's own bar: one level a beat (0 silent, 1 normal, 2 medium, 3 strong), 1..12 beats. */
  accents?: BeatLevel[];
  /**
   * The id of the player's own sound the ball strikes. `material` stays a built-in, what older
   * builds and a page without that sound play.
   */
  sound?: string;
}

/** An own sound's id as stored: short, and nothing a name or a path could be read into. */
export function readSoundId(value: unknown): string | undefined {
  return typeof value === 'string' && /^[0-9a-z]{1,32}$/.test(value) ? value : undefined;
}

function nonNegativeInteger(value: number): number {
  return Math.max(0, roundHalfUp(value));
}

/** Clamped, and -0 made 0: JSON writes -0 as 0, so a checked entry reads back as itself. */
function within(value: number, lower: number, upper: number): number {
  return clamp(value, lower, upper) + 0;
}

/** One checked entry, or null when the element is not an object or lacks a finite `x` or `length`. */
export function sanitizeEntry(value: unknown): StoredSceneEntry | null {
  if (!isRecord(value)) return null;
  const { x, length, material, note, offset, voicing, bpm, angle, playing, seq, tone, subdivision } = value;
  if (!isFiniteNumber(x) || !isFiniteNumber(length)) return null;
  const entry: StoredSceneEntry = {
    x: within(x, 0, 1),
    length: within(length, 0.02, 0.9),
    material: isFiniteNumber(material) ? nonNegativeInteger(material) : 0,
  };
  if (isFiniteNumber(note)) entry.note = nonNegativeInteger(note);
  if (isFiniteNumber(offset)) entry.offset = within(offset, 0, 0.99);
  if (isFiniteNumber(voicing)) entry.voicing = nonNegativeInteger(voicing);
  if (isFiniteNumber(bpm)) entry.bpm = clampTempo(bpm);
  if (isFiniteNumber(angle)) entry.angle = within(angle, -Math.PI / 2, Math.PI / 2);
  if (playing === true) entry.playing = true;
  // A seq counts from 1: one that rounds to 0 is none, as it will read the next time.
  if (isFiniteNumber(seq) && roundHalfUp(seq) >= 1) entry.seq = roundHalfUp(seq);
  if (isFiniteNumber(tone)) entry.tone = nonNegativeInteger(tone);
  if (isFiniteNumber(subdivision)) entry.subdivision = clampSubdivision(subdivision);
  const accents = readAccents(value['accents']);
  if (accents) entry.accents = accents;
  const sound = readSoundId(value['sound']);
  if (sound !== undefined) entry.sound = sound;
  return entry;
}

/**
 * The largest seq a ball has: far more balls than a player ever makes, and small enough that a
 * new ball's seq (one more) stays exact and two seqs make one exact number key (the glints).
 */
export const MAX_SEQ = 2 ** 26 - 1;

/** Where a seq is past MAX_SEQ (and so possibly not exact, or shared by the next new ball), all
 *  are renumbered 1, 2, … in the order they had, ties in list order. */
function boundedSeqs(entries: StoredSceneEntry[]): StoredSceneEntry[] {
  if (entries.every((e) => e.seq === undefined || e.seq <= MAX_SEQ)) return entries;
  const numbered = entries.filter((e) => e.seq !== undefined).sort((a, b) => a.seq! - b.seq!);
  numbered.forEach((entry, i) => (entry.seq = i + 1));
  return entries;
}

/** Checked entries of any value, in its order; malformed elements are dropped, not a list gives an empty list. */
export function sanitizeEntries(value: unknown): StoredSceneEntry[] {
  if (!Array.isArray(value)) return [];
  const entries: StoredSceneEntry[] = [];
  for (const element of value) {
    const entry = sanitizeEntry(element);
    if (entry) entries.push(entry);
  }
  return boundedSeqs(entries);
}
