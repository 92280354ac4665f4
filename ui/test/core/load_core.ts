// Loads the built module from dist/ for the binding's tests in Node.

import { readFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { CORE_MODULE_NAME, initCore } from '../../src/core/index.ts';
import type { CoreExports } from '../../src/core/core_exports.ts';

export const WASM_PATH = join(
  dirname(fileURLToPath(import.meta.url)),
  '..',
  '..',
  '..',
  'dist',
  'assets',
  CORE_MODULE_NAME,
);

export function wasmBytes(): Uint8Array<ArrayBuffer> {
  try {
    return new Uint8Array(readFileSync(WASM_PATH));
  } catch {
    throw new Error(`${WASM_PATH} is missing: build it with \`bash scripts/build.sh\``);
  }
}

export function loadCore(): Promise<CoreExports> {
  return initCore(wasmBytes());
}
