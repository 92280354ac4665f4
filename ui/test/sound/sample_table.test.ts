import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { playbackRate, sampleTable, slowedPastOctave } from '../../src/sound/sample_table.ts';
import { Material } from '../../src/sound/materials.ts';
import { pitchGrid } from '../../src/sound/pitch_grid.ts';

const root = (material: number) => sampleTable[material]!.root;
const noteNames = (material: number, test: (rate: number) => boolean) =>
  pitchGrid.filter((n) => test(playbackRate(n.frequency, root(material)))).map((n) => n.names.en);

describe('the sample table', () => {
  test('names the eight recordings beside the page; Glass, Organ, Reed, Strings and Click have none', () => {
    assert.deepEqual(
      sampleTable.map((ref) => ref?.url ?? null),
      [
        './samples/woodblock.wav',
        './samples/bell.wav',
        null,
        './samples/triangle.wav',
        './samples/deep-bell.wav',
        null,
        null,
        null,
        './samples/marimba.wav',
        './samples/cowbell.wav',
        './samples/timpani.wav',
        './samples/gong.wav',
        null,
      ],
    );
  });

  test('caps each recording at 1.8 times its root, so every note from the first capped one up sounds alike', () => {
    const cases = [
      [Material.Wood, 941.85, 'C6'],
      [Material.Cowbell, 941.85, 'C6'],
      [Material.Bell, 1883.7, 'C7'],
      [Material.Triangle, 1883.7, 'C7'],
      [Material.DeepBell, 160.56, 'E3'],
      [Material.Marimba, 235.458, 'C4'],
      [Material.Timpani, 235.458, 'C4'],
      [Material.Gong, 178.2, 'G3'],
    ] as const;
    for (const [material, cap, firstCapped] of cases) {
      assert.ok(
        Math.abs(playbackRate(5000, root(material)) * root(material) - cap) < 1e-9,
        `material ${material}`,
      );
      assert.equal(noteNames(material, (rate) => rate === 1.8)[0], firstCapped, `material ${material}`);
    }
    assert.equal(playbackRate(1, root(Material.Bell)), 0.06);
  });

  test('adds the burst to notes slowed by more than an octave, never at exactly half speed', () => {
    const burst = (material: number) => noteNames(material, slowedPastOctave);
    const grid = pitchGrid.map((n) => n.names.en);
    const upTo = (last: string) => grid.slice(0, grid.indexOf(last) + 1);
    assert.deepEqual(burst(Material.Wood), upTo('A3'));
    assert.deepEqual(burst(Material.Cowbell), upTo('A3'));
    assert.deepEqual(burst(Material.Bell), upTo('A4'));
    assert.deepEqual(burst(Material.Triangle), upTo('A4'));
    for (const material of [Material.DeepBell, Material.Marimba, Material.Timpani, Material.Gong]) {
      assert.deepEqual(burst(material), [], `material ${material}`);
    }
    assert.equal(playbackRate(523.25, root(Material.Bell)), 0.5);
    assert.equal(slowedPastOctave(0.5), false);
  });
});
