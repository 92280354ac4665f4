import { before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { loadCore } from './load_core.ts';
import {
  GestureEvent,
  GesturePhase,
  WasmGesture,
  WasmMotion,
  WasmSchedule,
  initCore,
} from '../../src/core/index.ts';
import type {
  CoreExports,
  GestureHandle,
  MotionHandle,
  ScheduleHandle,
} from '../../src/core/core_exports.ts';

let core: CoreExports;
before(async () => {
  core = await loadCore();
});

// A 1280 x 800 stage: pivot 640,-24, lengths 160..600, stop 128, delete ramp 112, grab 16.
const stageGesture = () => new WasmGesture(640, -24, 300, 128, 160, 600, 800, 112, 16);
const NULL_HANDLE = /null handle/;

describe('wrappers', () => {
  test('a second initCore returns the same exports', async () => {
    assert.equal(await initCore(), core);
  });

  test('a gesture is driven through a whole pull and its getters read the core', () => {
    const g = stageGesture();
    assert.equal(g.phase, GesturePhase.Resting);
    assert.equal(g.sounding, false);
    assert.equal(g.on_down(640, 276), GestureEvent.Grabbed);
    assert.equal(g.on_move(940, 276), GestureEvent.Pulled);
    assert.ok(Math.abs(g.angle - Math.PI / 4) < 1e-12);
    assert.ok(Math.abs(g.bpm - 169.1875) < 1e-9);
    assert.ok(Math.abs(g.anchor_x - 940) < 1e-9 && Math.abs(g.anchor_y - 276) < 1e-9);
    assert.equal(g.on_up(), GestureEvent.Started);
    assert.equal(g.sounding, true); // a real boolean, not 1
    g.free();
  });

  test('set_reposition takes any non-zero value as true', () => {
    for (const flag of [1, 2, -1, 0x80000000 | 0]) {
      const g = stageGesture();
      g.start();
      core.wasmgesture_set_reposition((g as any).handle as GestureHandle, flag);
      g.on_down(g.anchor_x, g.anchor_y);
      // Only in reposition mode does a downward move re-pull a swinging ball.
      assert.equal(g.on_move(g.anchor_x, g.anchor_y + 20), GestureEvent.Pulled, `flag ${flag}`);
      g.free();
    }
  });

  test('a motion swings through its turning points', () => {
    const m = new WasmMotion(60, 10, 0.4);
    assert.equal(m.angle_at(10), 0.4);
    assert.equal(m.angle_at(11), -0.4);
    m.free();
  });

  test('beats_until returns fresh arrays and restores the stack every time', () => {
    const s = new WasmSchedule(120, 10, 3);
    const sp = core.adjust_stack_pointer(0);
    const empty = s.beats_until(10);
    assert.deepEqual(empty, []);
    assert.notEqual(empty, s.beats_until(10));
    assert.deepEqual(s.beats_until(11.2), [10, 1, 10.5, 0, 11, 0]);
    assert.deepEqual(s.beats_until(12), [11.5, 1]);
    s.shift(2);
    assert.deepEqual(s.beats_until(14), []);
    assert.deepEqual(s.beats_until(14.01), [14, 0]);
    assert.equal(s.beat_duration, 0.5);
    assert.equal(core.adjust_stack_pointer(0), sp);
    s.free();
  });

  test('a result is read correctly after the memory grew', () => {
    const s = new WasmSchedule(300, 0, 4);
    assert.deepEqual(s.beats_until(0.1), [0, 1]); // views taken on the old buffer
    const pagesBefore = core.memory.buffer.byteLength / 65536;
    // 400 000 beats need 6.4 MB: the block itself grows the memory during the call.
    const beats = s.beats_until(80000);
    assert.ok(core.memory.buffer.byteLength / 65536 > pagesBefore);
    assert.equal(beats.length, 2 * 399999);
    assert.deepEqual(beats.slice(0, 4), [0.2, 0, 0.4, 0]);
    assert.deepEqual(beats.slice(-2), [0.2 * 399999, 0]);
    core.memory.grow(1); // and when it grew between calls
    assert.deepEqual(s.beats_until(80000.5), [0.2 * 400000, 1, 0.2 * 400001, 0, 0.2 * 400002, 0]);
    s.free();
  });
});

test('making, polling and freeing objects over and over does not grow the memory', () => {
  const churn = (rounds: number) => {
    for (let i = 0; i < rounds; i++) {
      const s = new WasmSchedule(300, 0, 4);
      s.beats_until(0.5);
      s.beats_until(1.1);
      new WasmMotion(60, 0, 0.2).free();
      new WasmGesture(0, 0, 100, 10, 50, 200, 800, 100, 10).free();
      s.free();
    }
  };
  churn(1000);
  const bytes = core.memory.buffer.byteLength;
  churn(50000);
  assert.equal(core.memory.buffer.byteLength, bytes);
});

describe('handle discipline', () => {
  test('a freed wrapper fails with the null-handle error, also on a second free', () => {
    const g = stageGesture();
    const m = new WasmMotion(60, 0, 0.1);
    const s = new WasmSchedule(60, 0, 4);
    g.free();
    m.free();
    s.free();
    for (const call of [
      () => g.bpm,
      () => g.sounding,
      () => g.on_move(1, 1),
      () => g.free(),
      () => m.angle_at(1),
      () => m.free(),
      () => s.beats_until(100),
      () => s.beat_duration,
      () => s.shift(1),
      () => s.free(),
    ]) {
      assert.throws(call, (e: unknown) => e instanceof Error && NULL_HANDLE.test(e.message));
    }
  });

  test('the stack is restored when beats_until fails', () => {
    const s = new WasmSchedule(60, 0, 4);
    s.free();
    const sp = core.adjust_stack_pointer(0);
    assert.throws(() => s.beats_until(100), NULL_HANDLE);
    assert.equal(core.adjust_stack_pointer(0), sp);
  });

  test('stale, forged and wrong-kind handles are errors, never traps', () => {
    const g = stageGesture();
    const live = (g as any).handle as number;
    const m = new WasmMotion(60, 0, 0.1);
    const stale = (m as any).handle as number;
    m.free();
    const hostile = [stale, 4, 7, 0xfffffff8, 0x7ffffff0, core.memory.buffer.byteLength + 64];
    for (const h of hostile) {
      assert.throws(() => core.wasmgesture_bpm(h as GestureHandle), /unknown/, `handle ${h}`);
      assert.throws(() => core.wasmschedule_free(h as ScheduleHandle, 0), /unknown/);
    }
    assert.throws(() => core.wasmmotion_angle_at(live as unknown as MotionHandle, 0), /unknown/);
    assert.throws(() => core.wasmschedule_beats_until(16, live as unknown as ScheduleHandle, 9), /unknown/);
    assert.equal(g.bpm, 1); // the real object was not touched
    g.free();
  });

  test('a finaliser release never throws, whatever it is handed', () => {
    for (const h of [0, 4, 0xfffffff8]) {
      assert.doesNotThrow(() => core.wasmgesture_free(h as GestureHandle, 1));
      assert.doesNotThrow(() => core.wasmmotion_free(h as MotionHandle, 1));
    }
    const m = new WasmMotion(60, 0, 0.1);
    const h = (m as any).handle as MotionHandle;
    core.wasmmotion_free(h, 1);
    assert.throws(() => m.angle_at(0), /unknown/);
  });

  test('release_buffer frees only blocks the core handed out', () => {
    for (const [address, length] of [
      [0, 0],
      [0, 16],
      [8, 16],
      [0xfffffff8, 16],
      [12345, 8],
    ]) {
      assert.doesNotThrow(() => core.release_buffer(address!, length!, 8));
    }
  });

  test('a result address outside memory is refused before any beat is consumed', () => {
    const s = new WasmSchedule(60, 0, 4);
    const h = (s as any).handle as ScheduleHandle;
    for (const result of [0, 2, core.memory.buffer.byteLength - 4, 0xfffffff0]) {
      assert.throws(() => core.wasmschedule_beats_until(result, h, 10), /outside/);
    }
    assert.equal(s.beats_until(10).length, 20);
    s.free();
  });
});

describe('bad numbers', () => {
  const odd = [NaN, Infinity, -Infinity, -1, -0, 1e308, -1e308];

  test('every export takes NaN, infinities and negatives without hanging or trapping', () => {
    for (const x of odd) {
      const g = new WasmGesture(x, x, x, x, x, x, x, x, x);
      g.on_down(x, x);
      g.on_move(x, x);
      g.on_up();
      g.set_angle(x);
      g.set_tempo(x);
      g.set_reposition(x);
      g.start();
      void [g.anchor_x, g.anchor_y, g.angle, g.bpm, g.delete_proximity, g.length, g.phase, g.sounding];
      g.free();
      const m = new WasmMotion(x, x, x);
      m.angle_at(x);
      m.free();
      const s = new WasmSchedule(x, x, x);
      assert.ok(Number.isFinite(s.beat_duration) || Number.isNaN(x));
      s.shift(x);
      s.beats_until(x);
      s.beats_until(100);
      s.free();
    }
  });

  test('non-finite horizons and tempos give no beats', () => {
    const s = new WasmSchedule(NaN, 0, 4);
    assert.deepEqual(s.beats_until(100), []);
    s.free();
    const t = new WasmSchedule(60, 0, 4);
    for (const h of [NaN, Infinity, -Infinity]) assert.deepEqual(t.beats_until(h), []);
    assert.deepEqual(t.beats_until(1.5), [0, 1, 1, 0]);
    t.free();
  });

  test('clamps and propagation reach the page as the core computes them', () => {
    const g = stageGesture();
    g.set_tempo(1000);
    assert.equal(g.bpm, 300);
    g.set_angle(-7);
    assert.equal(g.angle, -Math.PI / 2);
    g.set_tempo(NaN);
    assert.ok(Number.isNaN(g.bpm));
    g.free();
    assert.equal(new WasmSchedule(0, 0, 0).beat_duration, 60);
    assert.equal(new WasmSchedule(500, 0, 4).beat_duration, 0.2);
  });
});
