// Forces garbage collection, so it lives in a file of its own.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { setFlagsFromString } from 'node:v8';
import { runInNewContext } from 'node:vm';
import { loadCore } from './load_core.ts';
import { WasmMotion } from '../../src/core/index.ts';
import type { MotionHandle } from '../../src/core/core_exports.ts';

setFlagsFromString('--expose-gc');
const gc = runInNewContext('gc') as () => void;

test('a dropped wrapper is released by the finaliser, a freed one is not released twice', async () => {
  const core = await loadCore();
  const handles: number[] = [];
  const kept = new WasmMotion(60, 0, 0.1);
  (() => {
    for (let i = 0; i < 8; i++) handles.push((new WasmMotion(60, 0, 0.1) as any).handle);
    const freed = new WasmMotion(60, 0, 0.1);
    freed.free(); // unregistered: the finaliser must not see it
  })();
  const released = () =>
    handles.filter((h) => {
      try {
        core.wasmmotion_angle_at(h as MotionHandle, 0);
        return false;
      } catch {
        return true;
      }
    }).length;
  for (let round = 0; round < 50 && released() < handles.length; round++) {
    gc();
    await new Promise((resolve) => setTimeout(resolve, 10));
  }
  assert.equal(released(), handles.length);
  assert.equal(kept.angle_at(0), 0.1);
  kept.free();
});
