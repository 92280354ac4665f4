// The player's own sounds in the browser's database for binary data (IndexedDB): Web Storage
// holds text only, and twelve sounds of four seconds are megabytes. Every call settles with a
// value, never an error: a page without the database keeps no sounds and plays on.

/** One record of the `sounds` store, keyed by `id`. */
export interface StoredOwnSound {
  id: string;
  name: string;
  /** 0..11: the voice slot it plays in, kept so a delete moves no other sound. */
  slot: number;
  rate: number;
  samples: Float32Array<ArrayBuffer>;
  /** Hz when pitched; null plays alike on every note. */
  root: number | null;
}

export interface OwnSoundsDb {
  /** Every stored sound, or none when the database cannot be read. */
  all(): Promise<StoredOwnSound[]>;
  /** True once the record is written. */
  put(sound: StoredOwnSound): Promise<boolean>;
  remove(id: string): Promise<boolean>;
}

export const SOUNDS_DB = 'pendalo.sounds';
const STORE = 'sounds';
const VERSION = 1;

function open(factory: IDBFactory): Promise<IDBDatabase | null> {
  return new Promise((resolve) => {
    try {
      const request = factory.open(SOUNDS_DB, VERSION);
      request.onupgradeneeded = () => request.result.createObjectStore(STORE, { keyPath: 'id' });
      request.onsuccess = () => resolve(request.result);
      request.onerror = () => resolve(null);
      request.onblocked = () => resolve(null);
    } catch {
      resolve(null);
    }
  });
}

/** Runs one request in a transaction of its own; its result once committed, else `failed`. */
function run<T>(
  db: IDBDatabase,
  mode: IDBTransactionMode,
  ask: (store: IDBObjectStore) => IDBRequest,
  failed: T,
): Promise<T> {
  return new Promise((resolve) => {
    try {
      const tx = db.transaction(STORE, mode);
      const request = ask(tx.objectStore(STORE));
      tx.oncomplete = () => resolve(request.result as T);
      tx.onerror = () => resolve(failed);
      tx.onabort = () => resolve(failed);
    } catch {
      resolve(failed);
    }
  });
}

function isStoredSound(value: unknown): value is StoredOwnSound {
  const v = value as StoredOwnSound;
  return (
    typeof v === 'object' &&
    v !== null &&
    typeof v.id === 'string' &&
    typeof v.name === 'string' &&
    Number.isInteger(v.slot) &&
    v.rate > 0 &&
    v.samples instanceof Float32Array &&
    (v.root === null || v.root > 0)
  );
}

export function indexedOwnSounds(factory: IDBFactory | undefined): OwnSoundsDb {
  let db: Promise<IDBDatabase | null> | null = null;
  const connect = () => (db ??= factory ? open(factory) : Promise.resolve(null));
  return {
    async all() {
      const d = await connect();
      if (!d) return [];
      const found = await run<unknown[]>(d, 'readonly', (s) => s.getAll(), []);
      return found.filter(isStoredSound);
    },
    async put(sound) {
      const d = await connect();
      return d ? (await run(d, 'readwrite', (s) => s.put(sound), null)) !== null : false;
    },
    async remove(id) {
      const d = await connect();
      return d ? (await run<unknown>(d, 'readwrite', (s) => s.delete(id), false)) !== false : false;
    },
  };
}
