// Saved schemes in the store: the scene and the favourite tempos under a name. The list is read
// afresh whenever it is needed, and every save or delete writes back only the records that
// were read, so malformed records leave the store at the next change.

import { presetsFromList } from './presets_store.ts';
import { type PracticeValue, practiceFromValue } from './practice_value.ts';
import { type StoredSceneEntry, sanitizeEntries } from './scene_entries.ts';
import { type SchemeSettings, schemeSettingsFromValue } from './scheme_settings.ts';
import { storeKeys } from './store_keys.ts';
import {
  type MaybeStorage,
  isFiniteNumber,
  isRecord,
  parseJson,
  readText,
  writeJson,
} from './storage_access.ts';

/**
 * Fields in their stored order. `savedAt` is milliseconds since 1970-01-01 UTC. `settings` and
 * `practice` came later, with scheme files: written last and only when known, so older builds
 * read the rest as before.
 */
export interface Scheme {
  name: string;
  presets: number[];
  balls: StoredSceneEntry[];
  savedAt: number;
  settings?: SchemeSettings;
  practice?: PracticeValue;
}

/** What a scheme may carry besides its scene and favourites. */
export interface SchemeExtras {
  settings?: SchemeSettings | null;
  practice?: PracticeValue | null;
}

function withExtras(scheme: Scheme, extras: { settings?: unknown; practice?: unknown }): Scheme {
  const settings = schemeSettingsFromValue(extras.settings);
  const practice = practiceFromValue(extras.practice);
  if (settings) scheme.settings = settings;
  if (practice) scheme.practice = practice;
  return scheme;
}

/** One checked scheme, or null when its name is not a non-blank text or its `presets` is not a list. */
export function sanitizeScheme(value: unknown): Scheme | null {
  if (!isRecord(value)) return null;
  const { name, presets, balls, savedAt } = value;
  if (typeof name !== 'string' || !Array.isArray(presets)) return null;
  const trimmed = name.trim();
  if (trimmed === '') return null;
  const scheme: Scheme = {
    name: trimmed,
    presets: presetsFromList(presets),
    balls: sanitizeEntries(balls),
    // -0 would be written as 0; adding 0 keeps a checked scheme what it reads back as.
    savedAt: isFiniteNumber(savedAt) ? savedAt + 0 : 0,
  };
  return withExtras(scheme, value);
}

/** Checked schemes of any value, newest first; equal times keep their given order (the sort is stable). */
export function sanitizeSchemes(value: unknown): Scheme[] {
  if (!Array.isArray(value)) return [];
  const schemes: Scheme[] = [];
  for (const element of value) {
    const scheme = sanitizeScheme(element);
    if (scheme) schemes.push(scheme);
  }
  return schemes.sort((a, b) => b.savedAt - a.savedAt);
}

export function loadSchemes(storage: MaybeStorage): Scheme[] {
  const text = readText(storage, storeKeys.schemes);
  const parsed = text ? parseJson(text) : null;
  return parsed ? sanitizeSchemes(parsed.value) : [];
}

export function storeSchemes(storage: MaybeStorage, schemes: readonly Scheme[]): void {
  writeJson(storage, storeKeys.schemes, schemes);
}

/**
 * Stores a new scheme first, replacing every scheme of the same name, and returns the list as
 * it now reads. The favourites and entries are stored as given (the read sorts and checks
 * them). The name is trimmed as a read would trim it, so " A " and "A" stay one scheme; a
 * blank name would never read back, so it stores nothing.
 */
export function saveScheme(
  storage: MaybeStorage,
  name: string,
  presets: readonly number[],
  balls: readonly StoredSceneEntry[],
  savedAt: number = Date.now(),
  extras: SchemeExtras = {},
): Scheme[] {
  const trimmed = String(name).trim();
  const others = loadSchemes(storage).filter((scheme) => scheme.name !== trimmed);
  if (trimmed === '') return others;
  const record = withExtras({ name: trimmed, presets: [...presets], balls: [...balls], savedAt }, extras);
  const list = [record, ...others];
  writeJson(storage, storeKeys.schemes, list);
  return sanitizeSchemes(list);
}

/** Removes every scheme of exactly this name and returns the list as it now reads. */
export function deleteScheme(storage: MaybeStorage, name: string): Scheme[] {
  const kept = loadSchemes(storage).filter((scheme) => scheme.name !== name);
  storeSchemes(storage, kept);
  return kept;
}
