// The tempo scale's rules for any tempo: snapping, naming and whole favourite tempos.

import { test } from 'node:test';
import assert from 'node:assert/strict';
import fc from 'fast-check';
import { clampPresetTempo, snapToTempoMark, tempoMarkName } from '../../src/music/tempo_marks.ts';
import { stepTempo } from '../../src/music/tempo_steps.ts';

const tempo = fc.oneof(
  fc.double({ min: -100, max: 400, noNaN: true }),
  fc.double({ noNaN: true }),
  fc.integer({ min: 1, max: 300 }),
);
const names = [
  'Larghissimo',
  'Grave',
  'Largo',
  'Larghetto',
  'Adagio',
  'Andante',
  'Moderato',
  'Allegretto',
  'Allegro',
  'Vivace',
  'Presto',
  'Prestissimo',
];

test('snapping keeps the order of tempos and leaves a snapped tempo where it is', () => {
  fc.assert(
    fc.property(tempo, tempo, (a, b) => {
      const [low, high] = a <= b ? [a, b] : [b, a];
      assert.ok(snapToTempoMark(low) <= snapToTempoMark(high));
      assert.equal(snapToTempoMark(snapToTempoMark(a)), snapToTempoMark(a));
    }),
  );
});

test('a faster tempo never has a slower name', () => {
  fc.assert(
    fc.property(tempo, tempo, (a, b) => {
      const [low, high] = a <= b ? [a, b] : [b, a];
      assert.ok(names.indexOf(tempoMarkName(low)) >= 0);
      assert.ok(names.indexOf(tempoMarkName(low)) <= names.indexOf(tempoMarkName(high)));
    }),
  );
});

test('any value is a whole favourite tempo in 1..300, and one already whole stays', () => {
  fc.assert(
    fc.property(fc.oneof(tempo, fc.anything()), (value) => {
      const whole = clampPresetTempo(value);
      assert.ok(Number.isInteger(whole) && whole >= 1 && whole <= 300, String(whole));
      assert.equal(clampPresetTempo(whole), whole);
    }),
  );
});

test("a key step moves a whole tempo in the step's direction, or holds it at the end of the range", () => {
  fc.assert(
    fc.property(
      fc.integer({ min: 1, max: 300 }),
      fc.integer({ min: -20, max: 20 }),
      fc.boolean(),
      (bpm, step, musical) => {
        const next = stepTempo(bpm, step, musical);
        assert.ok(Number.isInteger(next) && next >= 1 && next <= 300, String(next));
        if (step > 0) assert.ok(next > bpm || bpm === 300);
        if (step < 0) assert.ok(next < bpm || bpm === 1);
        if (step === 0) assert.equal(next, bpm);
      },
    ),
  );
});
