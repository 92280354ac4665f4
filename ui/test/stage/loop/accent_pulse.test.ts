import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { accentPulse, subdivisionGlow } from '../../../src/stage/loop/accent_pulse.ts';
import { notchAngles } from '../../../src/stage/draw/draw_notches.ts';
import type { AccentStyle } from '../../../src/stage/scene/services.ts';

/** The accent flag of the ring at each beat time 0..14 of a swing with half-second beats. */
function accentedBeats(barLength: number, style: AccentStyle): number[] {
  const beats: number[] = [];
  for (let k = 0; k < 15; k++) if (accentPulse(10 + 0.5 * k, 10, 0.5, barLength, style).accent) beats.push(k);
  return beats;
}

describe('accentPulse', () => {
  const bars: [number, AccentStyle, number[]][] = [
    [3, 'soft', [0, 3, 6, 9, 12]],
    [4, 'ring', [0, 4, 8, 12]],
    [7, 'soft', [0, 7, 14]],
    [1, 'soft', [0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14]],
    [4, 'off', []],
  ];
  for (const [bar, style, expected] of bars) {
    test(`bars of ${bar} with style ${style} accent beats ${expected.join(', ') || 'none'}`, () => {
      assert.deepEqual(accentedBeats(bar, style), expected);
    });
  }

  // [time in beats from the swing's start, bar length, pulse, accent, last beat, last beat accented]
  const around: [string, number, number, number, boolean, number, boolean][] = [
    [
      'a quarter beat before beat 0 the ring rises in the accent colour',
      -0.25,
      4,
      Math.exp(-1.75),
      true,
      -1,
      false,
    ],
    ['more than half a beat before beat 0 there is nothing', -0.6, 4, 0, false, -1, false],
    ['a quarter beat after beat 0 it falls in the accent colour', 0.25, 4, Math.exp(-1.75), true, 0, true],
    ['rising to beat 1 it is plain again', 0.75, 4, Math.exp(-1.75), false, 0, true],
    ['rising to beat 3 in bars of 3 it takes the accent colour', 2.75, 3, Math.exp(-1.75), true, 2, false],
    ['half-way it is about 0.03', 1.5, 4, Math.exp(-3.5), false, 1, false],
  ];
  for (const [name, g, bar, pulse, accent, beat, beatAccented] of around) {
    test(name, () => {
      const p = accentPulse(10 + 0.5 * g, 10, 0.5, bar, 'soft');
      assert.ok(Math.abs(p.pulse - pulse) < 1e-9, String(p.pulse));
      assert.deepEqual([p.accent, p.beat, p.beatAccented], [accent, beat, beatAccented]);
    });
  }

  test('a damaged swing gives no pulse; a damaged bar length counts bars of 4', () => {
    assert.deepEqual(accentPulse(Number.NaN, 10, 0.5, 4, 'soft'), {
      pulse: 0,
      accent: false,
      accentStrength: 0,
      beat: -1,
      beatAccented: false,
      vibrateMs: 0,
    });
    assert.deepEqual(accentedBeats(Number.NaN, 'soft'), [0, 4, 8, 12]);
  });
});

describe('levels in the picture', () => {
  // Strong, silent, medium, normal: each beat time's [pulse shown, accent strength, vibration ms].
  const pattern = [3, 0, 2, 1] as const;
  const cases: [AccentStyle, [boolean, number, number][]][] = [
    [
      'soft',
      [
        [true, 1, 12],
        [false, 0, 0],
        [true, 0.5, 6],
        [true, 0, 0],
      ],
    ],
    [
      'off',
      [
        [true, 0, 0],
        [false, 0, 0],
        [true, 0, 0],
        [true, 0, 0],
      ],
    ],
  ];
  for (const [style, beats] of cases) {
    test(`a pattern of strong, silent, medium, normal with style ${style}`, () => {
      for (let k = 0; k < 8; k++) {
        const p = accentPulse(10 + 0.5 * k + 0.01, 10, 0.5, 4, style, [...pattern]);
        const [shown, strength, ms] = beats[k % 4]!;
        assert.deepEqual([p.pulse > 0, p.accentStrength, p.vibrateMs], [shown, strength, ms], `beat ${k}`);
      }
    });
  }

  test('a subdivision glows as the ball passes it, never on a beat or in a silent beat', () => {
    // Triplets at half-second beats from 10; beat 1 silent.
    const glow = (t: number) => subdivisionGlow(t, 10, 0.5, 3, 4, [3, 0, 1]);
    assert.ok(glow(10 + 0.5 / 3) > 0.999);
    assert.ok(glow(10 + 0.5 / 3 + 0.03) > 0.4 && glow(10 + 0.5 / 3 + 0.03) < 0.6);
    assert.equal(glow(10 + 0.5 / 3 + 0.07), 0);
    assert.equal(glow(10.5), 0, 'the beat itself is the pulse');
    assert.equal(glow(10.5 + 0.5 / 3), 0, 'beat 1 is silent');
    assert.ok(glow(11 + 1 / 3) > 0.999);
    assert.equal(subdivisionGlow(10 + 0.5 / 3, 10, 0.5, 1, 4), 0, 'no subdivision, no glow');
  });

  test('the notches lie where a swing passes its subdivisions', () => {
    const close = (a: number[], b: number[]) => a.every((x, i) => Math.abs(x - b[i]!) < 1e-12);
    assert.ok(close(notchAngles(2, 0.4), [0]), 'eighths: the lowest point');
    assert.ok(close(notchAngles(3, 0.4), [0.2, -0.2]), 'triplets: half the amplitude');
    assert.ok(close(notchAngles(4, 0.4), [0.4 * Math.SQRT1_2, 0, -0.4 * Math.SQRT1_2]), 'sixteenths');
    assert.deepEqual(notchAngles(1, 0.4), []);
  });
});
