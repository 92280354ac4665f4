// Loads the metronome core once and keeps its exports for the wrapper classes.

import { EXPORT_NAMES, type CoreExports } from './core_exports.ts';

export const CORE_MODULE_NAME = 'metronome_core_bg-BAXsXO6A.wasm';

let loaded: CoreExports | undefined;
let loading: Promise<CoreExports> | undefined;

/** The loaded core; throws when a wrapper is used before `initCore` resolved. */
export function core(): CoreExports {
  if (loaded === undefined) throw new Error('the metronome core is not loaded yet');
  return loaded;
}

function decodeMessage(memory: WebAssembly.Memory, address: number, length: number): string {
  const bytes = new Uint8Array(memory.buffer, address >>> 0, length >>> 0);
  return new TextDecoder().decode(bytes);
}

function importObject(memoryOf: () => WebAssembly.Memory): WebAssembly.Imports {
  return {
    env: {
      // Never returns to the core: the exception unwinds its frames.
      core_throw(address: number, length: number): never {
        throw new Error(decodeMessage(memoryOf(), address, length));
      },
    },
  };
}

function keep(instance: WebAssembly.Instance): CoreExports {
  const exports = instance.exports as unknown as CoreExports;
  for (const name of EXPORT_NAMES) {
    if (!(name in exports)) throw new Error(`the metronome core lacks the export ${name}`);
  }
  loaded = exports;
  return exports;
}

async function instantiate(source: URL | BufferSource): Promise<CoreExports> {
  let memory: WebAssembly.Memory | undefined;
  const imports = importObject(() => memory!);
  let instance: WebAssembly.Instance;
  if (!(source instanceof URL)) {
    instance = (await WebAssembly.instantiate(source, imports)).instance;
  } else {
    const response = await fetch(source);
    if (!response.ok) throw new Error(`fetching ${source.href} failed with status ${response.status}`);
    const fallback = response.clone();
    try {
      instance = (await WebAssembly.instantiateStreaming(response, imports)).instance;
    } catch (error) {
      // Streaming compilation insists on application/wasm; anything else is read whole.
      const type = fallback.headers.get('content-type') ?? '';
      if (type.split(';')[0]!.trim().toLowerCase() === 'application/wasm') throw error;
      instance = (await WebAssembly.instantiate(await fallback.arrayBuffer(), imports)).instance;
    }
  }
  memory = (instance.exports as unknown as CoreExports).memory;
  return keep(instance);
}

/**
 * Loads the core module, by default from beside the page's script. A second call returns
 * the same exports without fetching again. Tests in Node pass the module's bytes.
 */
export function initCore(source?: URL | BufferSource): Promise<CoreExports> {
  if (loaded !== undefined) return Promise.resolve(loaded);
  loading ??= instantiate(source ?? new URL(CORE_MODULE_NAME, import.meta.url)).catch((error) => {
    loading = undefined;
    throw error;
  });
  return loading;
}

let moduleBytes: Promise<ArrayBuffer> | undefined;

/**
 * The core module's bytes from beside the page's script, fetched once: an audio worklet
 * compiles its own instance from them (the listener's onset detector).
 */
export function coreModuleBytes(): Promise<ArrayBuffer> {
  moduleBytes ??= fetch(new URL(CORE_MODULE_NAME, import.meta.url))
    .then((response) => {
      if (!response.ok) throw new Error(`fetching the core module failed with status ${response.status}`);
      return response.arrayBuffer();
    })
    .catch((error: unknown) => {
      moduleBytes = undefined;
      throw error;
    });
  return moduleBytes;
}
