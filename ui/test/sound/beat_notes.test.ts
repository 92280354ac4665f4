import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { beatKey, beatNotes, strikeNotes, type BeatNotes } from '../../src/sound/beat_notes.ts';
import { StrikeMark } from '../../src/core/strike_marks.ts';
import { Material } from '../../src/sound/materials.ts';
import type { VoiceBus } from '../../src/sound/voices.ts';

const C3 = 130.81;
const semitones = (notes: { frequencies: readonly number[] }) =>
  notes.frequencies.map((f) => Math.round(12 * Math.log2(f / C3) * 1e6) / 1e6);

describe('beatNotes', () => {
  test('applies the accent setting only to the first beat of a bar', () => {
    const triad = { material: 5, fundamental: C3, intervals: [0, 4, 7] };
    // [accent, accented, strong, semitones]
    const cases = [
      ['soft', true, true, [0, 4, 7]],
      ['soft', false, false, [0, 4, 7]],
      ['ring', true, true, [12, 16, 19]],
      ['ring', false, false, [0, 4, 7]],
      ['off', true, false, [0, 4, 7]],
      ['off', false, false, [0, 4, 7]],
    ] as const;
    for (const [accent, accented, strong, expected] of cases) {
      const notes = beatNotes(triad, accented, accent, 2.2);
      assert.equal(notes.strong, strong, `${accent}, accented ${accented}`);
      assert.deepEqual(semitones(notes), expected, `${accent}, accented ${accented}`);
    }
  });

  test('each strike level sounds its own way: medium between, subdivisions the root 12 dB down', () => {
    const triad = { material: 5, fundamental: C3, intervals: [0, 4, 7] };
    const third = 1 / Math.sqrt(3);
    // [accent, mark, strong, gain, semitones]
    const cases = [
      ['soft', StrikeMark.Strong, true, third, [0, 4, 7]],
      ['ring', StrikeMark.Strong, true, third, [12, 16, 19]],
      ['soft', StrikeMark.Medium, true, 0.8 * third, [0, 4, 7]],
      ['ring', StrikeMark.Medium, true, 0.8 * third, [0, 4, 7]],
      ['off', StrikeMark.Medium, false, third, [0, 4, 7]],
      ['soft', StrikeMark.Normal, false, third, [0, 4, 7]],
      ['soft', StrikeMark.Subdivision, false, 0.25, [0]],
      ['ring', StrikeMark.Subdivision, false, 0.25, [0]],
    ] as const;
    for (const [accent, mark, strong, gain, expected] of cases) {
      const notes = strikeNotes(triad, mark, accent, 2.2);
      const label = `${accent}, mark ${mark}`;
      assert.equal(notes.strong, strong, label);
      assert.ok(Math.abs(notes.gain - gain) < 1e-12, label);
      assert.deepEqual(semitones(notes), expected, label);
    }
  });

  test('plays a chord at 1/sqrt(n) a note, and an empty voicing as one note at full level', () => {
    for (const [intervals, count] of [
      [[], 1],
      [[0], 1],
      [[0, 7], 2],
      [[0, 4, 7], 3],
      [[0, 4, 7, 11], 4],
    ] as const) {
      const notes = beatNotes({ material: 8, fundamental: C3, intervals }, false, 'soft', 1);
      assert.equal(notes.frequencies.length, count);
      assert.ok(Math.abs(notes.gain - 1 / Math.sqrt(count)) < 1e-12, `${count} notes`);
    }
  });

  test('lifts the Octave voicing to 12 and 24 semitones on a "ring" accent', () => {
    assert.deepEqual(
      semitones(beatNotes({ material: 1, fundamental: C3, intervals: [0, 12] }, true, 'ring', 1)),
      [12, 24],
    );
  });
});

describe('beatKey', () => {
  /** Decoded recordings for every sampled material; only their presence matters to a key. */
  const decoded = new Array(12).fill({} as AudioBuffer);
  const none: null[] = new Array(12).fill(null);
  const key = (notes: BeatNotes, buffers: VoiceBus['buffers'] = decoded) => beatKey(notes, buffers);

  test('tells apart beats that sound different and only those', () => {
    const tone = { material: 5, fundamental: C3, intervals: [0, 4, 7] };
    const base = key(beatNotes(tone, false, 'soft', 1));
    assert.equal(key(beatNotes({ ...tone, intervals: [0, 4, 7] }, false, 'soft', 1)), base);
    assert.equal(key(beatNotes(tone, true, 'off', 1)), base, 'an accent that is off changes nothing');
    assert.equal(key(beatNotes(tone, false, 'soft', 2)), base, 'the partials ring for their own decay');
    const different = [
      beatNotes(tone, true, 'soft', 1),
      beatNotes({ ...tone, material: 6 }, false, 'soft', 1),
      beatNotes({ ...tone, fundamental: 146.83 }, false, 'soft', 1),
      beatNotes({ ...tone, intervals: [0, 3, 7] }, false, 'soft', 1),
      beatNotes({ ...tone, intervals: [0, 4] }, false, 'soft', 1),
      strikeNotes(tone, StrikeMark.Medium, 'soft', 1),
      strikeNotes(tone, StrikeMark.Subdivision, 'soft', 1),
    ].map((n) => key(n));
    assert.equal(new Set([base, ...different]).size, different.length + 1);
    // The Click has no pitch: the same strike on any note renders once.
    const click = { material: Material.Click, fundamental: C3, intervals: [] };
    assert.equal(
      key(beatNotes(click, false, 'soft', 1)),
      key(beatNotes({ ...click, fundamental: 880 }, false, 'soft', 1)),
    );
  });

  test('one key for one sound: what a rendering is not made from stays out of it', () => {
    const gong = { material: Material.Gong, fundamental: 82.41, intervals: [] };
    const glass = { material: Material.Glass, fundamental: 880, intervals: [] };
    const deep = { material: Material.DeepBell, fundamental: 32.7, intervals: [] };
    // [what, a, b, same key]
    const cases: [string, BeatNotes, BeatNotes, boolean][] = [
      [
        'a recording at any tempo',
        beatNotes(gong, false, 'soft', 6.6),
        beatNotes(gong, false, 'soft', 4.3),
        true,
      ],
      [
        'a recording weak or accented',
        beatNotes(gong, false, 'soft', 2),
        beatNotes(gong, true, 'soft', 2),
        true,
      ],
      [
        'a recording slowed past an octave, weak or accented: its burst differs',
        beatNotes(deep, false, 'soft', 2),
        beatNotes(deep, true, 'soft', 2),
        false,
      ],
      [
        'a recording at another rate',
        beatNotes(gong, false, 'soft', 2),
        beatNotes({ ...gong, fundamental: 98 }, false, 'soft', 2),
        false,
      ],
      [
        'two notes capped at the same rate',
        beatNotes({ ...gong, fundamental: 261.63 }, false, 'soft', 2),
        beatNotes({ ...gong, fundamental: 293.66 }, false, 'soft', 2),
        true,
      ],
      [
        'Glass where its ring is clamped',
        beatNotes(glass, false, 'soft', 4),
        beatNotes(glass, false, 'soft', 7),
        true,
      ],
      [
        'Glass where its ring differs',
        beatNotes(glass, false, 'soft', 1),
        beatNotes(glass, false, 'soft', 1.5),
        false,
      ],
    ];
    for (const [what, a, b, same] of cases) assert.equal(key(a) === key(b), same, what);
    assert.notEqual(
      key(beatNotes(gong, false, 'soft', 2), none),
      key(beatNotes(gong, false, 'soft', 2)),
      'the partials that stand in for a recording not yet decoded are another sound',
    );
  });
});
