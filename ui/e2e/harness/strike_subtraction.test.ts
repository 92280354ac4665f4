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
  { frame: 1400, waveform: quiet },
];

function track(strikes: PlacedStrike[]): Float32Array[] {
  const out = [new Float32Array(6000), new Float32Array(6000)];
  for (const { frame, waveform } of strikes)
    out.forEach((data, c) => waveform[c]!.forEach((v, i) => (data[frame + i]! += v)));
  return out;
}

test('a quiet strike over a loud ring: the exact track leaves silence, each fault shows on its strike', () => {
  // [offset, count] of each strike as the judge must find it.
  const late = { ...expected[1]!, frame: 901 };
  const early = { ...expected[2]!, frame: 1398 };
  const cases: { name: string; file: PlacedStrike[]; found: [number, number][] }[] = [
    {
      name: 'exact',
      file: expected,
      found: [
        [0, 1],
        [0, 1],
        [0, 1],
      ],
    },
    {
      name: 'one frame late',
      file: [expected[0]!, late, expected[2]!],
      found: [
        [0, 1],
        [1, 1],
        [0, 1],
      ],
    },
    {
      name: 'two frames early',
      file: [expected[0]!, expected[1]!, early],
      found: [
        [0, 1],
        [0, 1],
        [-2, 1],
      ],
    },
    {
      name: 'missing',
      file: [expected[0]!, expected[2]!],
      found: [
        [0, 1],
        [0, 0],
        [0, 1],
      ],
    },
    {
      name: 'doubled',
      file: [...expected, expected[1]!],
      found: [
        [0, 1],
        [0, 2],
        [0, 1],
      ],
    },
  ];
  for (const { name, file, found } of cases) {
    const verdict = subtractStrikes(track(file), expected, 60);
    const exact = found.every(([offset, count]) => offset === 0 && count === 1);
    assert.equal(verdict.residualDb < -100, exact, `${name}: residual ${verdict.residualDb} dB`);
    assert.deepEqual(
      verdict.strikes.map((s) => [s.offset, s.count]),
      found,
      name,
    );
    // Each strike is explained away wherever it was found: one fault blurs no other verdict.
    for (const s of verdict.strikes) assert.ok(s.leftDb < -100, `${name}: ${s.leftDb} dB left`);
  }
});
