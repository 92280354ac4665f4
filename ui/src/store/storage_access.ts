// Guarded access to the page's Web Storage. Storage can be missing, refuse access or be full,
// and none of that may stop the page: every call here is guarded on its own, a failed read
// reads as an absent key and a failed write is dropped.

/** The part of the Web Storage interface the store uses, so tests can hand in a fake. */
export type StorageLike = Pick<Storage, 'getItem' | 'setItem' | 'removeItem'>;

/** Storage handed to the store: the page's localStorage, or none when it is unavailable. */
export type MaybeStorage = StorageLike | null | undefined;

/** The page's localStorage; merely touching it throws where storage is disabled. */
export function pageStorage(): StorageLike | null {
  try {
    return globalThis.localStorage ?? null;
  } catch {
    return null;
  }
}

/** The key's text, or null when it is absent or cannot be read. */
export function readText(storage: MaybeStorage, key: string): string | null {
  try {
    const text = storage?.getItem(key);
    return typeof text === 'string' ? text : null;
  } catch {
    return null;
  }
}

export function writeText(storage: MaybeStorage, key: string, text: string): void {
  try {
    storage?.setItem(key, text);
  } catch {
    // Full or unavailable: the value in memory keeps the change for this run.
  }
}

/** Writes compact JSON; a value JSON cannot encode (a cycle, a bigint) is dropped like a failed write. */
export function writeJson(storage: MaybeStorage, key: string, value: unknown): void {
  let text: string | undefined;
  try {
    text = JSON.stringify(value);
  } catch {
    return;
  }
  if (typeof text === 'string') writeText(storage, key, text);
}

export function removeKey(storage: MaybeStorage, key: string): void {
  try {
    storage?.removeItem(key);
  } catch {
    // Unavailable: nothing to do, as for a failed write.
  }
}

/** A parsed JSON text, or null when the text is not JSON (a stored `null` is { value: null }). */
export function parseJson(text: string): { readonly value: unknown } | null {
  try {
    return { value: JSON.parse(text) as unknown };
  } catch {
    return null;
  }
}

/** A plain JSON object: not null, not a list. */
export function isRecord(value: unknown): value is Record<string, unknown> {
  return typeof value === 'object' && value !== null && !Array.isArray(value);
}

export function isFiniteNumber(value: unknown): value is number {
  return typeof value === 'number' && Number.isFinite(value);
}
