// The array-result protocol of beats_until: the result record {data address, f64 count} is
// reserved on the core's stack, the floats are copied out, the block released, and the stack
// restored in every case.

import type { CoreExports, ScheduleHandle } from './core_exports.ts';

const RESULT_BYTES = 16;

let words: Int32Array | undefined;
let floats: Float64Array | undefined;

// Growing the memory replaces its buffer and detaches old views, so views are re-taken.
function views(memory: WebAssembly.Memory): [Int32Array, Float64Array] {
  if (words === undefined || words.buffer !== memory.buffer) {
    words = new Int32Array(memory.buffer);
    floats = new Float64Array(memory.buffer);
  }
  return [words, floats!];
}

export function readBeats(core: CoreExports, handle: ScheduleHandle, horizon: number): number[] {
  const result = core.adjust_stack_pointer(-RESULT_BYTES);
  try {
    core.wasmschedule_beats_until(result, handle, horizon);
    const [w, f] = views(core.memory);
    const data = w[result >>> 2]! >>> 0;
    const count = w[(result >>> 2) + 1]! >>> 0;
    if (count === 0) return [];
    const beats = Array.from(f.subarray(data >>> 3, (data >>> 3) + count));
    core.release_buffer(data, count * 8, 8);
    return beats;
  } finally {
    core.adjust_stack_pointer(RESULT_BYTES);
  }
}
