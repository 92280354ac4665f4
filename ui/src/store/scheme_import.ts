// Storing what a `.pendalo` file holds. Nothing the player keeps is ever replaced: a scheme or
// routine whose name is taken is stored under "<name> (2)", "<name> (3)" …; the one exception is
// a routine's scheme that is already stored under its name (or a numbered one) with the same
// balls, settings and practice, which the routine then plays rather than a copy of it (so
// opening a routine twice does not double every scheme).

import type { FileRoutine, FileScheme, SchemeFileContent } from './scheme_file.ts';
import { defaultSchemeName, freeName } from './scheme_names.ts';
import { loadSchemes, saveScheme, type Scheme } from './schemes_store.ts';
import { loadRoutines, saveRoutine, type Routine } from './routines_store.ts';
import type { MaybeStorage } from './storage_access.ts';

export interface ImportContext {
  /** The favourites a scheme is stored with: a file carries none, so the player's own. */
  presets: readonly number[];
  /** The words unnamed schemes and routines are numbered after ("Scheme", "Routine"). */
  schemeWord: string;
  routineWord: string;
  /** Milliseconds since 1970-01-01 UTC, the stored schemes' `savedAt`. */
  now: number;
}

export type Imported =
  | { readonly kind: 'scheme'; readonly scheme: Scheme }
  | { readonly kind: 'routine'; readonly routine: Routine };

/** Both sides come through the same readers, so equal values spell the same text. What a
 *  scheme carries is what its part plays: a different practice is a different scheme. */
const sameContent = (stored: Scheme, scheme: FileScheme) =>
  JSON.stringify([stored.balls, stored.settings ?? null, stored.practice ?? null]) ===
  JSON.stringify([scheme.scene, scheme.settings, scheme.practice]);

/** The name itself or one an earlier import numbered after it: "<name> (n)". */
function isNamesake(name: string, own: string): boolean {
  return name === own || (name.startsWith(`${own} (`) && /^ \(\d+\)$/.test(name.slice(own.length)));
}

function storeScheme(
  storage: MaybeStorage,
  scheme: FileScheme,
  context: ImportContext,
  reuse: boolean,
): Scheme {
  const stored = loadSchemes(storage);
  const names = stored.map((s) => s.name);
  const own = scheme.name === '' ? defaultSchemeName(context.schemeWord, names) : scheme.name;
  const same = reuse ? stored.find((s) => isNamesake(s.name, own) && sameContent(s, scheme)) : undefined;
  if (same) return same;
  const name = freeName(own, names);
  const record: Scheme = {
    name,
    presets: [...context.presets],
    balls: scheme.scene.map((entry) => ({ ...entry })),
    savedAt: context.now,
  };
  if (scheme.settings) record.settings = { ...scheme.settings };
  if (scheme.practice) record.practice = scheme.practice;
  saveScheme(storage, name, record.presets, record.balls, context.now, record);
  return record;
}

function storeRoutine(storage: MaybeStorage, routine: FileRoutine, context: ImportContext): Routine {
  const parts = routine.parts.map((part) => {
    const scheme = storeScheme(storage, part.scheme, context, true);
    return { scheme: scheme.name, length: part.length, tempo: part.tempo };
  });
  const names = loadRoutines(storage).map((r) => r.name);
  const own = routine.name === '' ? defaultSchemeName(context.routineWord, names) : routine.name;
  const record: Routine = { name: freeName(own, names), parts, loop: routine.loop };
  saveRoutine(storage, record, '');
  return record;
}

/**
 * Stores the file's scheme, or its routine with every scheme the routine plays, and returns
 * what was stored (as it would read back when the store took it).
 */
export function importSchemeFile(
  storage: MaybeStorage,
  content: SchemeFileContent,
  context: ImportContext,
): Imported {
  if (content.kind === 'scheme')
    return { kind: 'scheme', scheme: storeScheme(storage, content.scheme, context, false) };
  return { kind: 'routine', routine: storeRoutine(storage, content.routine, context) };
}
