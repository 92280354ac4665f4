// The takes heard, under "metronome.takes.v1": a JSON list of their figures, oldest first, the
// newest 100 kept. The reader is guarded: a value that is not a list reads as none, and an entry
// that is not a take (or holds a damaged number) is absent; nothing stored can stop the page.

import {
  MAX_BALLS,
  MAX_POSITIONS,
  type BallRecord,
  type PositionRecord,
  type TakeRecord,
} from '../music/timing/take_record.ts';
import { storeKeys } from './store_keys.ts';
import {
  isFiniteNumber,
  isRecord,
  parseJson,
  readText,
  writeJson,
  type MaybeStorage,
} from './storage_access.ts';

/** Takes kept: months of daily practice, a few kilobytes each at most. */
export const MAX_TAKES_KEPT = 100;
/** No count in a take passes this: a day of twelve balls at 300 bpm with subdivisions. */
const MAX_COUNT = 10_000_000;
/** An offset beyond a minute is no timing but a damaged value. */
const MAX_MS = 60_000;

const count = (v: unknown): number | null =>
  isFiniteNumber(v) && v >= 0 && v <= MAX_COUNT ? Math.round(v) : null;
const ms = (v: unknown): number | null => (isFiniteNumber(v) && Math.abs(v) <= MAX_MS ? v : null);
const spread = (v: unknown): number | null => {
  const m = ms(v);
  return m !== null && m >= 0 ? m : null;
};

/** A list of entries each read by `one`, entries it refuses dropped, at most `max`. */
function listOf<T>(value: unknown, one: (v: Record<string, unknown>) => T | null, max: number): T[] | null {
  if (!Array.isArray(value)) return null;
  return value
    .flatMap((v) => {
      const read = isRecord(v) ? one(v) : null;
      return read === null ? [] : [read];
    })
    .slice(0, max);
}

function ballFrom(v: Record<string, unknown>): BallRecord | null {
  const ball = count(v.ball);
  const beats = count(v.beats);
  const meanMs = ms(v.meanMs);
  const spreadMs = spread(v.spreadMs);
  const missed = count(v.missed);
  if (ball === null || beats === null || meanMs === null || spreadMs === null || missed === null) return null;
  return { ball, beats, meanMs, spreadMs, missed };
}

function positionFrom(v: Record<string, unknown>): PositionRecord | null {
  const position = count(v.position);
  const beats = count(v.beats);
  const meanMs = ms(v.meanMs);
  if (position === null || position >= MAX_POSITIONS || beats === null || meanMs === null) return null;
  return { position, beats, meanMs };
}

/** The take a stored value holds, or null for anything that is not one. */
export function takeFromJson(value: unknown): TakeRecord | null {
  if (!isRecord(value)) return null;
  const at = isFiniteNumber(value.at) && value.at >= 0 ? Math.round(value.at) : null;
  const beats = count(value.beats);
  const meanMs = ms(value.meanMs);
  const spreadMs = spread(value.spreadMs);
  const medianAbsMs = spread(value.medianAbsMs);
  const driftMsPerMin = ms(value.driftMsPerMin);
  const missed = count(value.missed);
  const extra = count(value.extra);
  const balls = listOf(value.balls, ballFrom, MAX_BALLS);
  const positions = listOf(value.positions, positionFrom, MAX_POSITIONS);
  if (
    at === null ||
    beats === null ||
    meanMs === null ||
    spreadMs === null ||
    medianAbsMs === null ||
    driftMsPerMin === null ||
    missed === null ||
    extra === null ||
    balls === null ||
    positions === null
  )
    return null;
  return { at, beats, meanMs, spreadMs, medianAbsMs, driftMsPerMin, missed, extra, balls, positions };
}

/** The takes kept, oldest first; none when nothing (or nothing readable) is stored. */
export function loadTakes(storage: MaybeStorage): TakeRecord[] {
  const text = readText(storage, storeKeys.takes);
  const parsed = text === null ? null : parseJson(text);
  const list = parsed && Array.isArray(parsed.value) ? parsed.value : [];
  return list
    .flatMap((v) => {
      const take = takeFromJson(v);
      return take ? [take] : [];
    })
    .slice(-MAX_TAKES_KEPT);
}

/** Adds a take to those kept, the oldest leaving beyond the limit; a failed write is dropped. */
export function storeTake(storage: MaybeStorage, take: TakeRecord): void {
  writeJson(storage, storeKeys.takes, [...loadTakes(storage), take].slice(-MAX_TAKES_KEPT));
}
