// Cost of checking a stored 12-ball scene (sanitizeEntries), beside JSON.parse of the same
// text measured in the same run: the check should cost about as much as reading the text.
// Run: node --import tsx bench/store/sanitize.bench.ts

import { sanitizeEntries } from '../../ui/src/store/scene_entries.ts';

const scene = Array.from({ length: 12 }, (_, i) => ({
  x: (i + 1) / 13,
  length: 0.1 + i * 0.05,
  material: i,
  note: 2 * i,
  offset: i / 12,
  voicing: i % 6,
  bpm: 30 + 20 * i,
  angle: (i % 2 ? 1 : -1) * 0.02 * i,
  seq: i + 1,
  playing: true,
}));
const text = JSON.stringify(scene);
const value: unknown = JSON.parse(text);

const ROUNDS = 15;
const CALLS = 20_000;
let sink = 0;

/** Median and spread (min..max) in microseconds per call over ROUNDS rounds of CALLS calls. */
function measure(run: () => number): { median: number; min: number; max: number } {
  for (let i = 0; i < CALLS; i++) sink += run(); // warm-up
  const perCall: number[] = [];
  for (let round = 0; round < ROUNDS; round++) {
    const start = process.hrtime.bigint();
    for (let i = 0; i < CALLS; i++) sink += run();
    perCall.push(Number(process.hrtime.bigint() - start) / 1000 / CALLS);
  }
  perCall.sort((a, b) => a - b);
  return { median: perCall[ROUNDS >> 1]!, min: perCall[0]!, max: perCall[ROUNDS - 1]! };
}

const check = measure(() => sanitizeEntries(value).length);
const parse = measure(() => (JSON.parse(text) as unknown[]).length);
const show = (name: string, m: { median: number; min: number; max: number }) =>
  console.log(
    `${name.padEnd(34)} ${m.median.toFixed(2)} µs/call (spread ${m.min.toFixed(2)}..${m.max.toFixed(2)})`,
  );
show('sanitizeEntries, 12-ball scene', check);
show(`JSON.parse of its ${text.length}-char text`, parse);
console.log(`ratio sanitize/parse: ${(check.median / parse.median).toFixed(2)}${sink < 0 ? ' ' : ''}`);
