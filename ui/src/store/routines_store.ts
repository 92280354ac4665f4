// Routines in the store: ordered parts, each a saved scheme by name with its length and tempo.
// A part names its scheme rather than holding it, so editing or deleting a scheme reaches every
// routine that plays it; a part whose scheme is gone stays listed and is skipped when played.

import { type PartTiming, partTimingFields, partTimingFromRecord } from './routine_parts.ts';
import { storeKeys } from './store_keys.ts';
import { type MaybeStorage, isRecord, parseJson, readText, writeJson } from './storage_access.ts';

export interface RoutinePart extends PartTiming {
  /** The saved scheme's name. */
  scheme: string;
}

export interface Routine {
  name: string;
  parts: RoutinePart[];
  loop: boolean;
}

function partFromValue(value: unknown): RoutinePart | null {
  if (!isRecord(value) || typeof value.scheme !== 'string') return null;
  const scheme = value.scheme.trim();
  return scheme === '' ? null : { scheme, ...partTimingFromRecord(value) };
}

/** One checked routine, or null when its name is not a non-blank text or its parts not a list. */
export function sanitizeRoutine(value: unknown): Routine | null {
  if (!isRecord(value) || typeof value.name !== 'string' || !Array.isArray(value.parts)) return null;
  const name = value.name.trim();
  if (name === '') return null;
  const parts = value.parts.map(partFromValue).filter((part): part is RoutinePart => part !== null);
  return { name, parts, loop: value.loop === true };
}

export function sanitizeRoutines(value: unknown): Routine[] {
  if (!Array.isArray(value)) return [];
  return value.map(sanitizeRoutine).filter((routine): routine is Routine => routine !== null);
}

export function loadRoutines(storage: MaybeStorage): Routine[] {
  const text = readText(storage, storeKeys.routines);
  const parsed = text ? parseJson(text) : null;
  return parsed ? sanitizeRoutines(parsed.value) : [];
}

/** The record as stored: name, parts (scheme first, then the timing fields), loop. */
function routineRecord(routine: Routine): object {
  return {
    name: routine.name,
    parts: routine.parts.map((part) => ({ scheme: part.scheme, ...partTimingFields(part) })),
    loop: routine.loop,
  };
}

export function storeRoutines(storage: MaybeStorage, routines: readonly Routine[]): void {
  writeJson(storage, storeKeys.routines, routines.map(routineRecord));
}

/**
 * Stores the routine in place of the one named `replacing` (or first when it is new), and
 * returns the list as it now reads. A blank name stores nothing.
 */
export function saveRoutine(
  storage: MaybeStorage,
  routine: Routine,
  replacing: string = routine.name,
): Routine[] {
  const name = routine.name.trim();
  const list = loadRoutines(storage);
  if (name === '') return list;
  const record = { ...routine, name };
  const at = list.findIndex((r) => r.name === replacing);
  const others = list.filter((r) => r.name !== name && r.name !== replacing);
  const place = at < 0 ? 0 : Math.min(at, others.length);
  others.splice(place, 0, record);
  storeRoutines(storage, others);
  return loadRoutines(storage);
}

export function deleteRoutine(storage: MaybeStorage, name: string): Routine[] {
  const kept = loadRoutines(storage).filter((routine) => routine.name !== name);
  storeRoutines(storage, kept);
  return kept;
}
