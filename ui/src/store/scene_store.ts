// The current scene in the store, written after every change of the scene and read once at boot.

import { type StoredSceneEntry, sanitizeEntries } from './scene_entries.ts';
import { storeKeys } from './store_keys.ts';
import { type MaybeStorage, parseJson, readText, writeJson } from './storage_access.ts';

/**
 * The stored scene's checked entries; null when there is none or its text is not JSON (the
 * stage then makes a fresh one-ball scene). JSON that is not a list gives an empty scene.
 */
export function loadStoredScene(storage: MaybeStorage): StoredSceneEntry[] | null {
  const text = readText(storage, storeKeys.scene);
  if (text === null) return null;
  const parsed = parseJson(text);
  if (!parsed) return null;
  return sanitizeEntries(parsed.value);
}

export function storeScene(storage: MaybeStorage, entries: readonly StoredSceneEntry[]): void {
  writeJson(storage, storeKeys.scene, entries);
}
