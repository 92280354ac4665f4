// Favourite tempos in the store. The stored list keeps the user's order, but it is read back
// sorted, so a hand-made order lasts until the next start.

import { clampPresetTempo } from '../music/tempo_marks.ts';
import { storeKeys } from './store_keys.ts';
import {
  type MaybeStorage,
  isFiniteNumber,
  parseJson,
  readText,
  removeKey,
  writeJson,
} from './storage_access.ts';

export const defaultPresets: readonly number[] = [20, 40, 60, 80, 100, 120, 140, 160, 180, 200];

/** A stored tempo list as favourites: its finite numbers, each made a whole tempo, ascending; duplicates stay. */
export function presetsFromList(list: readonly unknown[]): number[] {
  return list
    .filter(isFiniteNumber)
    .map(clampPresetTempo)
    .sort((a, b) => a - b);
}

/** The stored favourites, or fresh defaults when there are none or they are not a JSON list. An empty list stays empty. */
export function loadPresets(storage: MaybeStorage): number[] {
  const text = readText(storage, storeKeys.presets);
  const parsed = text ? parseJson(text) : null;
  if (!parsed || !Array.isArray(parsed.value)) return [...defaultPresets];
  return presetsFromList(parsed.value);
}

export function storePresets(storage: MaybeStorage, presets: readonly number[]): void {
  writeJson(storage, storeKeys.presets, presets);
}

/** Forgets the stored list and returns fresh defaults; the caller stores them again. */
export function resetPresets(storage: MaybeStorage): number[] {
  removeKey(storage, storeKeys.presets);
  return [...defaultPresets];
}
