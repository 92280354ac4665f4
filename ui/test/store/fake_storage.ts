// A Web Storage stand-in that can hold texts, refuse every read, or refuse every write the way
// a full or disabled storage does, and that counts the writes it was asked for.

import type { StorageLike } from '../../src/store/storage_access.ts';

export interface FakeStorage extends StorageLike {
  readonly items: Map<string, string>;
  /** setItem and removeItem calls, failed ones included. */
  writes: number;
}

export type FakeMode = 'working' | 'readThrows' | 'writeThrows';

export function fakeStorage(initial: Record<string, string> = {}, mode: FakeMode = 'working'): FakeStorage {
  const items = new Map(Object.entries(initial));
  const storage: FakeStorage = {
    items,
    writes: 0,
    getItem(key) {
      if (mode === 'readThrows') throw new DOMException('access refused', 'SecurityError');
      return items.get(key) ?? null;
    },
    setItem(key, value) {
      storage.writes += 1;
      if (mode !== 'working') throw new DOMException('quota exceeded', 'QuotaExceededError');
      items.set(key, String(value));
    },
    removeItem(key) {
      storage.writes += 1;
      if (mode !== 'working') throw new DOMException('access refused', 'SecurityError');
      items.delete(key);
    },
  };
  return storage;
}
