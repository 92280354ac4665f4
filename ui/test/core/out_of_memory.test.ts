// Fills the core's whole 4 GiB address space on purpose, so it lives in a file of its own.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { loadCore } from './load_core.ts';
import { WasmGesture, WasmSchedule } from '../../src/core/index.ts';
import type { ScheduleHandle } from '../../src/core/core_exports.ts';

test('running out of memory is an error and the module stays usable', async () => {
  const core = await loadCore();
  const schedule = new WasmSchedule(300, 0, 4);
  const handle = (schedule as any).handle as ScheduleHandle;
  const result = core.adjust_stack_pointer(-16);
  const kept: [number, number][] = [];
  let next = 0;
  // Take result blocks and keep them, from 1 GiB down to 16 bytes, until nothing fits.
  for (let beats = 2 ** 26; beats >= 1; beats /= 2) {
    for (;;) {
      try {
        core.wasmschedule_beats_until(result, handle, 0.2 * (next + beats) - 0.1);
      } catch (error) {
        assert.match((error as Error).message, /out of memory/);
        break;
      }
      const words = new Uint32Array(core.memory.buffer, result, 2);
      kept.push([words[0]!, words[1]! * 8]);
      next += words[1]! / 2;
    }
  }
  assert.ok(core.memory.buffer.byteLength > 3.9 * 2 ** 30, 'the memory was filled');
  assert.throws(() => new WasmGesture(0, 0, 100, 10, 50, 200, 800, 100, 10), /out of memory/);

  // Give the largest block back: constructors work again and no beat was lost to the failures.
  const [address, bytes] = kept.shift()!;
  core.release_buffer(address, bytes, 8);
  const gesture = new WasmGesture(0, 0, 100, 10, 50, 200, 800, 100, 10);
  assert.equal(gesture.length, 100);
  gesture.free();
  core.adjust_stack_pointer(16);
  assert.deepEqual(schedule.beats_until(0.2 * next + 0.1), [0.2 * next, next % 4 === 0 ? 1 : 0]);
  for (const [a, b] of kept) core.release_buffer(a, b, 8);
});
