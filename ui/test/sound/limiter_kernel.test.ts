import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import vm from 'node:vm';
import { build } from 'esbuild';
import { createLimiterKernel } from '../../src/sound/limiter_kernel.ts';
import { LIMITER_CEILING, limiterDelay, limiterSettings } from '../../src/sound/limiter_worklet.ts';

const RATE = 48000;
const QUANTUM = 128;
const settings = limiterSettings(RATE);
const DELAY = settings.lookAhead - 1;

/** Runs a stereo signal (the same on both channels) through a fresh limiter in render quanta. */
function limit(
  signal: Float32Array,
  run = createLimiterKernel(settings),
): { out: Float32Array; gains: number[] } {
  const out = new Float32Array(signal.length);
  const gains: number[] = [];
  for (let at = 0; at < signal.length; at += QUANTUM) {
    const block = signal.subarray(at, at + QUANTUM);
    const left = new Float32Array(block.length);
    const right = new Float32Array(block.length);
    run.process([block, block], [left, right]);
    assert.deepEqual(left, right);
    out.set(left, at);
    gains.push(run.gain());
  }
  return { out, gains };
}

function tone(seconds: number, level: number, hz: number, start = 0): Float32Array {
  const s = new Float32Array(Math.round(seconds * RATE));
  for (let i = Math.round(start * RATE); i < s.length; i++)
    s[i] = level * Math.sin((2 * Math.PI * hz * i) / RATE);
  return s;
}

const peak = (s: Float32Array) => s.reduce((m, v) => Math.max(m, Math.abs(v)), 0);

describe('master limiter', () => {
  test('nothing leaves above the ceiling, however loud or sudden', () => {
    let seed = 7;
    const random = () => ((seed = (seed * 16807) % 2147483647) / 2147483647) * 2 - 1;
    const cases: [string, Float32Array][] = [
      ['twelve in-phase notes, +22 dBFS at 99 Hz', tone(1, 13.7, 99, 0.2)],
      ['a step from silence to +7 dBFS at 2 kHz', tone(0.5, 2.3, 2000, 0.25)],
      ['a single-frame spike of 100', Object.assign(new Float32Array(4800), { 2400: 100 })],
      ['noise at +12 dBFS', Float32Array.from({ length: 24000 }, () => 4 * random())],
      [
        'a low note that swells: 40 Hz rising to +20 dBFS',
        tone(1, 1, 40).map((v, i) => v * (1 + (9 * i) / RATE)),
      ],
    ];
    for (const [what, signal] of cases) {
      const { out } = limit(signal);
      assert.ok(peak(out) <= LIMITER_CEILING + 1e-6, `${what}: ${peak(out)}`);
      assert.ok(peak(out) > LIMITER_CEILING * 0.9, `${what}: held far under the ceiling (${peak(out)})`);
    }
  });

  test('under the ceiling the output is the input, delayed by the look-ahead, sample for sample', () => {
    // A beat at -3 dBFS, then one just under the ceiling, after silence and after a limited peak's recovery.
    const signal = new Float32Array(RATE);
    signal.set(tone(0.2, 0.707, 330), 1000);
    signal.set(tone(0.2, LIMITER_CEILING, 880), 20000);
    const { out } = limit(signal);
    for (let i = 0; i < signal.length - DELAY; i++) assert.equal(out[i + DELAY], signal[i], `frame ${i}`);
    assert.equal(limiterDelay(RATE), DELAY / RATE);
  });

  test('gain reduction is gone 100 ms after the last peak', () => {
    // +20 dBFS for 0.3 s, then a quiet tone at -6 dBFS.
    const signal = tone(1, 0.5, 220);
    signal.set(tone(0.3, 10, 220));
    const { out } = limit(signal);
    const end = Math.round(0.3 * RATE);
    const ratio = (i: number) => Math.abs(out[i + DELAY]! / signal[i]!);
    let worst = 1;
    for (let i = end + Math.round(0.1 * RATE); i < signal.length - DELAY; i++)
      if (Math.abs(signal[i]!) > 0.1) worst = Math.min(worst, ratio(i));
    assert.ok(20 * Math.log10(worst) > -0.05, `still ${(20 * Math.log10(worst)).toFixed(3)} dB down`);
    let during = 1;
    for (let i = end - 2400; i < end; i++) if (Math.abs(signal[i]!) > 5) during = Math.min(during, ratio(i));
    assert.ok(during < 0.1, 'the loud part was limited');
  });

  test('a non-finite sample becomes silence and the limiter recovers', () => {
    const signal = tone(0.5, 0.5, 440);
    signal[1000] = NaN;
    signal[2000] = Infinity;
    const { out } = limit(signal);
    assert.ok(out.every(Number.isFinite));
    const later = out.subarray(12000 + DELAY, 13000 + DELAY);
    assert.ok(peak(later) > 0.4999 && peak(later) <= 0.5, 'back to full level 0.2 s later');
  });

  test('missing input channels are silence; the delay line still empties', () => {
    const run = createLimiterKernel(settings);
    const left = new Float32Array(QUANTUM);
    run.process([Float32Array.from({ length: QUANTUM }, () => 0.5)], [left, new Float32Array(QUANTUM)]);
    const after = [new Float32Array(QUANTUM * 2), new Float32Array(QUANTUM * 2)];
    run.process([], after);
    assert.ok(
      after[0]!.some((v) => v === 0.5),
      'the delayed samples come out',
    );
    assert.equal(after[0]![QUANTUM * 2 - 1], 0);
  });

  test('the worklet module made from the minified page script runs on its own', async () => {
    const bundled = await build({
      entryPoints: [new URL('../../src/sound/limiter_worklet.ts', import.meta.url).pathname],
      bundle: true,
      format: 'iife',
      globalName: 'limiterWorklet',
      minify: true,
      target: 'es2022',
      write: false,
    });
    const page = vm.createContext({});
    vm.runInContext(bundled.outputFiles[0]!.text, page);
    const source: string = vm.runInContext('limiterWorklet.limiterModuleSource()', page);
    // A worklet scope: nothing of the page's script, only the two names the platform gives.
    const registered: Record<string, new (o: unknown) => { process: (i: unknown, o: unknown) => boolean }> =
      {};
    const scope = vm.createContext({
      AudioWorkletProcessor: class {},
      registerProcessor: (name: string, processor: never) => (registered[name] = processor),
    });
    vm.runInContext(source, scope);
    const Processor = Object.values(registered)[0]!;
    const node = new Processor({ processorOptions: settings });
    const loud = Float32Array.from({ length: QUANTUM }, (_, i) => 5 * Math.sin(i / 3));
    const outputs = [new Float32Array(QUANTUM), new Float32Array(QUANTUM)];
    for (let k = 0; k < 4; k++) assert.equal(node.process([[loud, loud]], [outputs]), true);
    assert.ok(peak(outputs[0]!) <= LIMITER_CEILING + 1e-6 && peak(outputs[0]!) > 0.5);
  });
});
