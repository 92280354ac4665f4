// The judge by subtraction on a made-up track: a quiet strike under a loud ring is told on its
// frame, and one moved by a frame, a missing one and a doubled one each show.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { subtractStrikes, type PlacedStrike } from './strike_subtraction.ts';

/** A decaying ring with a sharp attack, as a strike looks. */
function ring(frames: number, level: number, period: number): Float32Array[] {
  const data = new Float32Array(frames);
  for (let i = 0; i < frames; i++)
    data[i] = level * Math.exp(-i / (frames / 5)) * Math.sin((2 * Math.PI * i) / period + 0.3);
  return [data, data.slice()];
}

const loud = ring(4000, 0.8, 37);
const quiet = ring(600, 0.01, 11);
const expected: PlacedStrike[] = [
  { frame: 100, waveform: loud },
  { frame: 900, waveform: quiet },
  { frame: 2500, waveform: quiet },
];

function track(strikes: PlacedStrike[]): Float32Array[] {
  const out = [new Float32Array(6000), new Float32Array(6000)];
  for (const { frame, waveform } of strikes)
    out.forEach((data, c) => waveform[c]!.forEach((v, i) => (data[frame + i]! += v)));
  return out;
}

test('a quiet strike over a loud ring: the exact track leaves silence, each fault shows on its strike', () => {
  const cases: { name: string; file: PlacedStrike[]; offsets: number[]; lost: number[] }[] = [
    { name: 'exact', file: expected, offsets: [0, 0, 0], lost: [] },
    {
      name: 'one frame late',
      file: [expected[0]!, { ...expected[1]!, frame: 901 }, expected[2]!],
      offsets: [0, 1, 0],
      lost: [],
    },
    {
      name: 'two frames early',
      file: [expected[0]!, expected[1]!, { ...expected[2]!, frame: 2498 }],
      offsets: [0, 0, -2],
      lost: [],
    },
    { name: 'missing', file: [expected[0]!, expected[2]!], offsets: [0, null as never, 0], lost: [1] },
    { name: 'doubled', file: [...expected, expected[1]!], offsets: [0, 0, 0], lost: [1] },
  ];
  for (const { name, file, offsets, lost } of cases) {
    const verdict = subtractStrikes(track(file), expected, 60);
    const exact = lost.length === 0 && offsets.every((o) => o === 0);
    assert.equal(verdict.residualDb < -100, exact, `${name}: residual ${verdict.residualDb} dB`);
    verdict.strikes.forEach((s, i) => {
      if (lost.includes(i)) assert.ok(s.leftDb > -20, `${name}: strike ${i} leaves ${s.leftDb} dB`);
      else {
        assert.equal(s.offset, offsets[i], `${name}: strike ${i}`);
        assert.ok(s.leftDb < -100, `${name}: strike ${i} leaves ${s.leftDb} dB`);
      }
    });
  }
});
