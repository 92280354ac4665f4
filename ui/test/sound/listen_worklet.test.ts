import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import vm from 'node:vm';
import { build } from 'esbuild';
import {
  createListenKernel,
  type OnsetExports,
  type RawOnset,
} from '../../src/sound/listen/listen_kernel.ts';
import { wasmBytes } from '../core/load_core.ts';

const RATE = 48000;
const QUANTUM = 128;

/** A quiet room (seeded noise at -60 dBFS) with a 3 ms decaying burst at each of `hits`. */
function takeWithHits(seconds: number, hits: readonly number[]): Float32Array {
  const signal = new Float32Array(Math.round(seconds * RATE));
  let seed = 12345;
  const random = () => {
    seed = (Math.imul(seed, 1103515245) + 12345) >>> 0;
    return seed / 0x80000000 - 1;
  };
  for (let i = 0; i < signal.length; i++) signal[i] = 0.001 * random();
  for (const at of hits) {
    const start = Math.round(at * RATE);
    for (let i = 0; i < 0.03 * RATE && start + i < signal.length; i++) {
      signal[start + i]! += 0.5 * random() * Math.exp(-i / (0.003 * RATE));
    }
  }
  return signal;
}

function instantiate(): OnsetExports {
  const imports = {
    env: {
      core_throw(): never {
        throw new Error('core refused a call');
      },
    },
  };
  return new WebAssembly.Instance(new WebAssembly.Module(wasmBytes()), imports)
    .exports as unknown as OnsetExports;
}

/** Feeds `signal` in render quanta, the first heard at context frame `firstFrame`. */
function listen(
  process: (frame: number, block: Float32Array) => RawOnset[],
  signal: Float32Array,
  firstFrame: number,
  jump?: { afterFrames: number; by: number },
): RawOnset[] {
  const found: RawOnset[] = [];
  let frame = firstFrame;
  let jumped = false;
  for (let at = 0; at < signal.length; at += QUANTUM) {
    if (jump && !jumped && at >= jump.afterFrames) {
      frame += jump.by;
      jumped = true;
    }
    found.push(...process(frame, signal.subarray(at, at + QUANTUM)));
    frame += QUANTUM;
  }
  return found;
}

const silence = new Float32Array(QUANTUM);

describe('the listening kernel', () => {
  test('places each hit on the context clock, the clock jumps included', () => {
    const hits = [0.25, 0.7, 1.13, 1.6];
    const signal = takeWithHits(2, hits);
    const start = 3 * RATE + 17 * QUANTUM;
    const cases = [
      { name: 'steady clock', jump: undefined, shift: () => 0 },
      // The render clock skipped 40 ms after 0.5 s: what came after is heard that much later.
      {
        name: 'a jump',
        jump: { afterFrames: 0.5 * RATE, by: 0.04 * RATE },
        shift: (t: number) => (t > 0.5 ? 0.04 : 0),
      },
      // Too long a jump to fill starts the detector over; later hits are still on the clock.
      {
        name: 'a long gap',
        jump: { afterFrames: 0.5 * RATE, by: 3 * RATE },
        shift: (t: number) => (t > 0.5 ? 3 : 0),
      },
    ];
    for (const c of cases) {
      const kernel = createListenKernel(instantiate(), RATE);
      const found = listen((frame, block) => kernel.process(frame, block, silence), signal, start, c.jump);
      const times = found.map((o) => o.time);
      assert.equal(times.length, hits.length, `${c.name}: ${times.join(', ')}`);
      hits.forEach((hit, i) => {
        const expected = start / RATE + hit + c.shift(hit);
        assert.ok(
          Math.abs(times[i]! - expected) < 0.001,
          `${c.name}: hit ${i} at ${times[i]}, not ${expected}`,
        );
      });
      assert.ok(found.every((o) => o.strength > 0));
      kernel.close();
      assert.deepEqual(
        kernel.process(0, signal.subarray(0, QUANTUM), silence),
        [],
        'a closed kernel hears nothing',
      );
    }
  });

  test('runs as the worklet module made from the minified page, with the core compiled inside', async () => {
    const bundled = await build({
      entryPoints: [new URL('../../src/sound/listen/listen_worklet.ts', import.meta.url).pathname],
      bundle: true,
      format: 'iife',
      globalName: 'listenWorklet',
      minify: true,
      target: 'es2022',
      write: false,
    });
    const page = vm.createContext({});
    vm.runInContext(bundled.outputFiles[0]!.text, page);
    const source: string = vm.runInContext('listenWorklet.listenModuleSource()', page);
    const registered: Record<string, new (o: unknown) => { process(i: unknown): boolean; port: unknown }> =
      {};
    const posted: unknown[] = [];
    const scope = vm.createContext({
      WebAssembly,
      sampleRate: RATE,
      currentFrame: 0,
      AudioWorkletProcessor: class {
        port = { postMessage: (m: unknown) => posted.push(m), onmessage: null };
      },
      registerProcessor: (name: string, processor: never) => (registered[name] = processor),
    });
    vm.runInContext(source, scope);
    const Processor = Object.values(registered)[0]!;
    const node = new Processor({ processorOptions: { module: wasmBytes().buffer } });
    const signal = takeWithHits(1, [0.3, 0.62]);
    for (let at = 0; at < signal.length; at += QUANTUM) {
      scope.currentFrame = RATE + at;
      // The microphone on the first input; the second (the program's own output) unconnected.
      assert.equal(node.process([[signal.subarray(at, at + QUANTUM)], []]), true);
    }
    const onsets = posted.flatMap((m) => (m as { onsets: RawOnset[] }).onsets.map((o) => o.time));
    assert.equal(onsets.length, 2, JSON.stringify(posted));
    assert.ok(Math.abs(onsets[0]! - 1.3) < 0.001 && Math.abs(onsets[1]! - 1.62) < 0.001, onsets.join(', '));

    const broken = new Processor({ processorOptions: { module: new ArrayBuffer(8) } });
    assert.equal(broken.process([[signal.subarray(0, QUANTUM)], []]), false);
    assert.ok(posted.some((m) => typeof (m as { failed?: string }).failed === 'string'));
  });
});
