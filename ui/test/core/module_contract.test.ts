import { test } from 'node:test';
import assert from 'node:assert/strict';
import { EXPORT_NAMES } from '../../src/core/core_exports.ts';
import { wasmBytes } from './load_core.ts';

test('the module exports exactly memory and the core functions, and imports only core_throw', () => {
  const module = new WebAssembly.Module(wasmBytes());
  const exports = WebAssembly.Module.exports(module);
  assert.deepEqual(exports.map((e) => e.name).sort(), [...EXPORT_NAMES].sort());
  assert.deepEqual(
    exports.filter((e) => e.kind !== 'function').map((e) => [e.name, e.kind]),
    [['memory', 'memory']],
  );
  assert.deepEqual(WebAssembly.Module.imports(module), [
    { module: 'env', name: 'core_throw', kind: 'function' },
  ]);
});

test('the memory has no maximum, so the heap can keep growing', () => {
  // Memory section (id 5): count, then limits flag 0 (minimum only) or 1 (with a maximum).
  const bytes = wasmBytes();
  let at = 8;
  const leb = () => {
    let value = 0,
      shift = 0,
      byte;
    do {
      byte = bytes[at++]!;
      value |= (byte & 0x7f) << shift;
      shift += 7;
    } while (byte & 0x80);
    return value >>> 0;
  };
  let flags: number | undefined;
  while (at < bytes.length) {
    const id = bytes[at++]!;
    const size = leb();
    if (id === 5) {
      leb();
      flags = bytes[at];
      break;
    }
    at += size;
  }
  assert.equal(flags, 0);
});
