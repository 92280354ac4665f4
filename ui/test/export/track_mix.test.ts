// The track's sum of strikes: the frames handed on are the same however the track is cut, a
// strike heard alike on both sides and one heard differently each land where they belong, and
// nothing can be added where the track has already been handed on.
import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { TrackMix } from '../../src/export/track_mix.ts';

// Scales are powers of two, so every sum below is exact.
const ramp = (n: number, scale: number) => Float32Array.from({ length: n }, (_, k) => (k + 1) * scale);
/** Frame, then one channel (both sides alike) or two. */
const STRIKES: [number, Float32Array[]][] = [
  [0, [ramp(700, 2 ** -10)]],
  [5, [ramp(300, 2 ** -9), ramp(300, -(2 ** -10))]],
  [650, [ramp(2000, 2 ** -13)]],
  [1999, [ramp(10, 1), ramp(10, 2)]],
];

const take = (mix: TrackMix, n: number) => mix.takeInto([new Float32Array(n), new Float32Array(n)], n);

function mixed(cuts: number[]): Float32Array[] {
  const mix = new TrackMix();
  const out = [new Float32Array(0), new Float32Array(0)];
  let at = 0;
  let next = 0;
  for (const cut of cuts) {
    while (next < STRIKES.length && STRIKES[next]![0] < at + cut) {
      const [frame, sound] = STRIKES[next++]!;
      mix.add(frame, sound);
    }
    take(mix, cut).forEach((data, c) => {
      const longer = new Float32Array(out[c]!.length + data.length);
      longer.set(out[c]!);
      longer.set(data, out[c]!.length);
      out[c] = longer;
    });
    at += cut;
  }
  return out;
}

describe('the track mix', () => {
  test('cut anywhere, it hands on the same frames as in one piece', () => {
    const whole = mixed([3000]);
    for (const cuts of [
      [1, 2999],
      [5, 645, 1350, 1000],
      [128, 128, 1744, 1000],
    ])
      assert.deepEqual(mixed(cuts), whole, `cut at ${cuts.join(', ')}`);
    // Both sides hear the shared strikes; each side its own.
    assert.equal(whole[0]![5], 6 * 2 ** -10 + 2 ** -9);
    assert.equal(whole[1]![5], 6 * 2 ** -10 - 2 ** -10);
    assert.equal(whole[0]![2008], 1359 * 2 ** -13 + 10);
    assert.equal(whole[1]![2008], 1359 * 2 ** -13 + 20);
    assert.equal(whole[0]![2700], 0);
  });

  test('refuses a strike before the frames it has handed on', () => {
    const mix = new TrackMix();
    take(mix, 100);
    assert.throws(() => mix.add(99, [ramp(4, 1)]), RangeError);
    mix.add(100, [ramp(4, 1)]);
    assert.deepEqual(Array.from(take(mix, 2)[1]!), [1, 2]);
  });
});
