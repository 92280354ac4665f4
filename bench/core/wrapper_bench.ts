// Costs of calling the core through the page's wrappers, beside the same work written in
// plain JS, measured in one run. Runs in Node and in Chromium alike: the caller hands in the
// wrapper classes of a loaded core.

import type { WasmGesture, WasmMotion, WasmSchedule } from '../../ui/src/core/index.ts';

export interface CoreApi {
  WasmGesture: typeof WasmGesture;
  WasmMotion: typeof WasmMotion;
  WasmSchedule: typeof WasmSchedule;
  memory: WebAssembly.Memory;
}

export interface Row {
  name: string;
  wasmNs: number;
  jsNs: number;
}

export interface WrapperReport {
  rows: Row[];
  memoryBytesBefore: number;
  memoryBytesAfter: number;
  polls: number;
}

// Plain-JS peers of the same functions.
class JsMotion {
  constructor(
    readonly start: number,
    readonly beat: number,
    readonly amplitude: number,
  ) {}
  angle_at(t: number): number {
    return t <= this.start
      ? this.amplitude
      : this.amplitude * Math.cos(((t - this.start) * Math.PI) / this.beat);
  }
}
class JsSchedule {
  next = 0;
  constructor(
    readonly start: number,
    readonly beat_duration: number,
    readonly bar: number,
  ) {}
  beats_until(h: number): number[] {
    const out: number[] = [];
    for (
      let t = this.start + this.beat_duration * this.next;
      t < h;
      t = this.start + this.beat_duration * this.next
    ) {
      out.push(t, this.next % this.bar === 0 ? 1 : 0);
      this.next++;
    }
    return out;
  }
}
class JsGesture {
  length = 300;
  angle = 0;
  bpm = 1;
  delete_proximity = 0;
  phase = 2;
  on_move(x: number, y: number): number {
    this.delete_proximity = Math.min(Math.max((y - (800 - 64 - 112)) / 112, 0), 1);
    if (this.delete_proximity >= 0.02) return 6;
    const dx = x - 640,
      dy = y + 24;
    this.length = Math.min(Math.max(Math.hypot(dx, dy), 160), 600);
    let t = Math.PI / 2 - Math.atan2(dy, dx);
    if (t > Math.PI) t -= 2 * Math.PI;
    this.angle = Math.min(Math.max(t, -Math.PI / 2), Math.PI / 2);
    const r = Math.min(Math.abs(t) / 1.0471975511965979, 1);
    this.bpm = r * r * 299 + 1;
    return 2;
  }
}

function median(values: number[]): number {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)]!;
}

let sink = 0;

/**
 * Median ns per iteration over `rounds` runs of `loop(n)`. Each case brings its own loop so the
 * call inside stays monomorphic and is measured as the page would make it, not through a
 * shared closure call that no inliner can see through.
 */
function nsPer(n: number, loop: (n: number) => number, rounds = 7): number {
  const samples: number[] = [];
  for (let r = 0; r < rounds; r++) {
    const t0 = performance.now();
    sink += loop(n);
    samples.push(((performance.now() - t0) * 1e6) / n);
  }
  return median(samples);
}

function loopOf(body: (i: number) => number): (n: number) => number {
  // A fresh function per case: V8 specialises each copy for its own body.
  return new Function(
    'body',
    'return function (n) { let a = 0; for (let i = 0; i < n; i++) a += body(i); return a; }',
  )(body);
}

export function runWrapperBench(api: CoreApi, n = 1_000_000): WrapperReport {
  const g = new api.WasmGesture(640, -24, 300, 128, 160, 600, 800, 112, 16);
  g.on_down(640, 276);
  g.on_move(700, 300);
  const m = new api.WasmMotion(120, 0, 0.6);
  const s = new api.WasmSchedule(120, 1e9, 4);
  const jg = new JsGesture();
  const jm = new JsMotion(0, 0.5, 0.6);
  const js = new JsSchedule(1e9, 0.5, 4);

  const balls = Array.from({ length: 12 }, (_, k) => ({
    g: new api.WasmGesture(100 + 90 * k, -24, 300, 128, 160, 600, 800, 112, 16),
    m: new api.WasmMotion(40 + 20 * k, 0, 0.5),
    s: new api.WasmSchedule(40 + 20 * k, 0, 4),
  }));
  const jsBalls = Array.from({ length: 12 }, (_, k) => ({
    g: new JsGesture(),
    m: new JsMotion(0, 60 / (40 + 20 * k), 0.5),
    s: new JsSchedule(0, 60 / (40 + 20 * k), 4),
  }));
  // The same twelve with rhythm inside each: four strikes a beat and a bar of five with a rest.
  const fours = Array.from({ length: 12 }, (_, k) => {
    const s = new api.WasmSchedule(40 + 20 * k, 0, 4);
    s.set_rhythm(4, [3, 1, 0, 2, 1]);
    return { g: balls[k]!.g, m: balls[k]!.m, s };
  });
  // One frame: every ball's swing angle, beat duration, tempo and thread length.
  const frame = (set: typeof balls | typeof jsBalls, t: number) => {
    let acc = 0;
    for (const b of set) acc += b.m.angle_at(t) + b.s.beat_duration + b.g.bpm + b.g.length;
    return acc;
  };

  const rows: Row[] = [
    {
      name: 'getter (bpm)',
      wasmNs: nsPer(
        n,
        loopOf(() => g.bpm),
      ),
      jsNs: nsPer(
        n,
        loopOf(() => jg.bpm),
      ),
    },
    {
      name: 'angle_at',
      wasmNs: nsPer(
        n,
        loopOf((i) => m.angle_at(i * 1e-3)),
      ),
      jsNs: nsPer(
        n,
        loopOf((i) => jm.angle_at(i * 1e-3)),
      ),
    },
    {
      name: 'on_move',
      wasmNs: nsPer(
        n,
        loopOf((i) => g.on_move(400 + (i % 400), 300)),
      ),
      jsNs: nsPer(
        n,
        loopOf((i) => jg.on_move(400 + (i % 400), 300)),
      ),
    },
    {
      name: 'beats_until (empty poll)',
      wasmNs: nsPer(
        n,
        loopOf((i) => s.beats_until(i * 1e-3).length),
      ),
      jsNs: nsPer(
        n,
        loopOf((i) => js.beats_until(i * 1e-3).length),
      ),
    },
    {
      name: 'frame of 12 balls',
      wasmNs: nsPer(
        n / 10,
        loopOf((i) => frame(balls, i * 1e-3)),
      ),
      jsNs: nsPer(
        n / 10,
        loopOf((i) => frame(jsBalls, i * 1e-3)),
      ),
    },
    {
      name: 'frame of 12 balls in fours',
      wasmNs: nsPer(
        n / 10,
        loopOf((i) => frame(fours, i * 1e-3)),
      ),
      jsNs: nsPer(
        n / 10,
        loopOf((i) => frame(jsBalls, i * 1e-3)),
      ),
    },
  ];

  // Memory over a million polls that each hand out one beat.
  const polled = new api.WasmSchedule(300, 0, 4);
  const memoryBytesBefore = api.memory.buffer.byteLength;
  const polls = n;
  for (let i = 0; i < polls; i++) sink += polled.beats_until(0.2 * i + 0.1).length;
  const memoryBytesAfter = api.memory.buffer.byteLength;

  for (const b of balls) {
    b.g.free();
    b.m.free();
    b.s.free();
  }
  for (const b of fours) b.s.free();
  g.free();
  m.free();
  s.free();
  polled.free();
  if (sink === 42) console.log('');
  return { rows, memoryBytesBefore, memoryBytesAfter, polls };
}

export function formatReport(where: string, report: WrapperReport): string {
  const lines = [`core through the JS wrappers, ${where} (median ns per call; plain JS beside it)`];
  lines.push(
    `  ${'operation'.padEnd(26)}${'wasm ns'.padStart(10)}${'plain JS ns'.padStart(13)}${'ratio'.padStart(8)}`,
  );
  for (const r of report.rows) {
    lines.push(
      `  ${r.name.padEnd(26)}${r.wasmNs.toFixed(1).padStart(10)}${r.jsNs.toFixed(1).padStart(13)}` +
        `${(r.wasmNs / r.jsNs).toFixed(2).padStart(8)}`,
    );
  }
  lines.push(
    `  memory over ${report.polls} one-beat polls: ${report.memoryBytesBefore} -> ${report.memoryBytesAfter} bytes`,
  );
  return lines.join('\n');
}
