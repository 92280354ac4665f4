import { test } from 'node:test';
import assert from 'node:assert/strict';
import fc from 'fast-check';
import { clampPresetTempo, snapToTempoMark, tempoMarkName, tempoMarks } from '../../src/music/tempo_marks.ts';

test('the scale has its 39 marks in the steps 2, 3, 4, 6 and 8', () => {
  const steps = tempoMarks.slice(1).map((mark, i) => [tempoMarks[i]!, mark - tempoMarks[i]!]);
  for (const [from, step] of steps) {
    const expected = from < 60 ? 2 : from < 72 ? 3 : from < 120 ? 4 : from < 144 ? 6 : 8;
    assert.equal(step, expected, `step after ${from}`);
  }
  assert.equal(tempoMarks.length, 39);
  assert.deepEqual([tempoMarks[0], tempoMarks.at(-1)], [40, 208]);
});

test('tempos snap to the nearest mark, a tie to the lower; at or beyond the ends they are only clamped', () => {
  const cases: readonly [number, number][] = [
    [41, 40],
    [43, 42],
    [59, 58],
    [61.5, 60],
    [62, 63],
    [137, 138],
    [150, 152],
    [207, 208],
    [40, 40],
    [208, 208],
    [35, 35],
    [209, 209],
    [250, 250],
    [0.5, 1],
    [301, 300],
    [39.5, 39.5],
    [204, 200],
  ];
  for (const [tempo, expected] of cases) assert.equal(snapToTempoMark(tempo), expected, String(tempo));
  fc.assert(
    fc.property(fc.double({ min: 40, max: 208, noNaN: true }), (tempo) => {
      const snapped = snapToTempoMark(tempo);
      const best = Math.min(...tempoMarks.map((mark) => Math.abs(mark - tempo)));
      assert.ok(tempoMarks.includes(snapped));
      assert.equal(Math.abs(snapped - tempo), best);
    }),
  );
});

test('each tempo is named by its band', () => {
  const cases: readonly [number, string][] = [
    [-5, 'Larghissimo'],
    [19.9, 'Larghissimo'],
    [20, 'Grave'],
    [39.9, 'Grave'],
    [40, 'Largo'],
    [59.9, 'Largo'],
    [60, 'Larghetto'],
    [65.9, 'Larghetto'],
    [66, 'Adagio'],
    [75.9, 'Adagio'],
    [76, 'Andante'],
    [107, 'Andante'],
    [108, 'Moderato'],
    [119.9, 'Moderato'],
    [120, 'Allegretto'],
    [155.9, 'Allegretto'],
    [156, 'Allegro'],
    [171.9, 'Allegro'],
    [172, 'Vivace'],
    [175, 'Vivace'],
    [176, 'Presto'],
    [199.9, 'Presto'],
    [200, 'Prestissimo'],
    [300, 'Prestissimo'],
  ];
  for (const [tempo, name] of cases) assert.equal(tempoMarkName(tempo), name, String(tempo));
});

test('a preset tempo is rounded halves upward and clamped to 1..300', () => {
  const cases: readonly [unknown, number][] = [
    [0, 1],
    [301, 300],
    [99.5, 100],
    [2.5, 3],
    [-2.5, 1],
    [120.49, 120],
    [NaN, 1],
    [Infinity, 1],
    [-Infinity, 1],
    ['120', 1],
    [null, 1],
    [undefined, 1],
    [300.4, 300],
  ];
  for (const [value, expected] of cases) assert.equal(clampPresetTempo(value), expected, String(value));
});
