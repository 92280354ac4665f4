// Where the scene came from: a starter set by its id or a saved scheme by its name. Stored so
// the set-name label survives a restart; with no origin the key is deleted.

import { storeKeys } from './store_keys.ts';
import { type MaybeStorage, isRecord, parseJson, readText, removeKey, writeJson } from './storage_access.ts';

export type CurrentSet =
  { readonly type: 'builtin'; readonly id: string } | { readonly type: 'scheme'; readonly name: string };

/** A fresh record of a stored value, or null for anything but the two well-formed kinds. */
export function currentSetFromValue(value: unknown): CurrentSet | null {
  if (!isRecord(value)) return null;
  if (value.type === 'builtin' && typeof value.id === 'string') return { type: 'builtin', id: value.id };
  if (value.type === 'scheme' && typeof value.name === 'string') return { type: 'scheme', name: value.name };
  return null;
}

export function loadCurrentSet(storage: MaybeStorage): CurrentSet | null {
  const text = readText(storage, storeKeys.currentSet);
  const parsed = text === null ? null : parseJson(text);
  return parsed ? currentSetFromValue(parsed.value) : null;
}

/** Writes only the record's own two fields, in order; none deletes the key. */
export function storeCurrentSet(storage: MaybeStorage, set: CurrentSet | null): void {
  const record = currentSetFromValue(set);
  if (record) writeJson(storage, storeKeys.currentSet, record);
  else removeKey(storage, storeKeys.currentSet);
}
