import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { SoundEngine } from '../../../src/sound/sound_engine.ts';
import { handTicker } from '../../../src/sound/ticker.ts';
import { pitchGrid } from '../../../src/sound/pitch_grid.ts';
import { beatKey, beatNotes } from '../../../src/sound/beat_notes.ts';
import { OWN_FIRST, ownRate } from '../../../src/sound/own/own_voice.ts';
import { estimateRoot } from '../../../src/sound/own/root_estimate.ts';
import type { OwnSound } from '../../../src/sound/own/own_sounds.ts';
import { fakeContext, type FakeSource } from '../fake_audio.ts';
import { RATE, swell } from './fixtures.ts';

const cents = (a: number, b: number) => 1200 * Math.log2(a / b);

describe('an own sound over the grid', () => {
  // A pitched sound's root, however it was named, reaches every note of the grid in tune.
  const roots: [string, number][] = [
    ['a named A4', 440],
    ['a root between grid notes', 451.3],
    ['the lowest grid note', 65.41],
    ['the highest grid note', 2093],
  ];
  for (const [name, root] of roots) {
    test(`${name} is resampled to every note within a hundredth of a cent`, () => {
      for (const note of pitchGrid) {
        const heard = root * ownRate(note.frequency, root);
        assert.ok(Math.abs(cents(heard, note.frequency)) < 0.01, `${note.names.en}: ${heard}`);
      }
    });
  }

  test('an estimated root is within 5 cents of the tone played, low, middle and high', () => {
    for (const frequency of [65.41, 220, 1046.5, 2093]) {
      const tone = swell(frequency, 0.005, RATE, 0.5).subarray(Math.round(0.12 * RATE));
      const root = estimateRoot(tone, RATE);
      assert.ok(root !== null && Math.abs(cents(root, frequency)) < 5, `${frequency}: ${root}`);
      const fast = estimateRoot(swell(frequency, 0.005, 192_000, 0.5).subarray(0.12 * 192_000), 192_000);
      assert.ok(fast !== null && Math.abs(cents(fast, frequency)) < 5, `${frequency} at 192 kHz: ${fast}`);
    }
  });

  test('an unpitched sound plays at rate 1 on every note, so every note shares one rendering', () => {
    assert.deepEqual(new Set(pitchGrid.map((n) => ownRate(n.frequency, null))), new Set([1]));
  });
});

describe('an own sound in the engine', () => {
  const recording = (root: number | null) => ({
    rate: 44_100,
    samples: new Float32Array(4410).fill(0.5),
    root,
  });
  const sounds: OwnSound[] = [
    { id: 'a1', name: 'Pipe', recording: recording(440) },
    { id: 'b2', name: 'Rim', recording: recording(null) },
  ];
  function engine() {
    const ctx = fakeContext();
    const e = new SoundEngine({ context: ctx, ticker: handTicker(), output: null, defer: () => undefined });
    e.setOwnSounds(sounds);
    return { ctx, e };
  }

  test('plays each slot as a material past the built-ins, its buffer struck on the beat at its note', () => {
    const { ctx, e } = engine();
    assert.equal(e.ownMaterial('a1'), OWN_FIRST);
    assert.equal(e.ownMaterial('b2'), OWN_FIRST + 1);
    const cases: [number, number, number][] = [
      // [material, note, rate]
      [OWN_FIRST, 220, 0.5],
      [OWN_FIRST, 880, 2],
      [OWN_FIRST + 1, 220, 1],
      [OWN_FIRST + 1, 880, 1],
    ];
    for (const [material, fundamental, rate] of cases) {
      const before = ctx.sources.length;
      e.click(1.25, 0, { material, fundamental, intervals: [] }, 1);
      const struck = ctx.sources.slice(before) as FakeSource[];
      const own = struck.filter((s) => s.buffer === e.buffers[material]);
      assert.equal(own.length, 1, `material ${material} at ${fundamental}`);
      assert.equal(own[0]!.startedAt, 1.25);
      assert.ok(Math.abs(own[0]!.playbackRate.value - rate) < 1e-12);
    }
  });

  test('an unpitched sound is one rendering on every note; a pitched one, one a note', () => {
    const { e } = engine();
    const keys = (material: number) =>
      new Set(
        [220, 440, 880].map((f) =>
          beatKey(beatNotes({ material, fundamental: f, intervals: [] }, false, 'off', 1), e.buffers),
        ),
      );
    assert.equal(keys(OWN_FIRST).size, 3);
    assert.equal(keys(OWN_FIRST + 1).size, 1);
  });

  test('a sound taken away leaves no slot, and its renderings are dropped', () => {
    const { e } = engine();
    e.setOwnSounds([null, sounds[1]!]);
    assert.equal(e.ownMaterial('a1'), null);
    assert.equal(e.ownMaterial('b2'), OWN_FIRST + 1);
    assert.equal(e.buffers[OWN_FIRST], null);
  });
});
