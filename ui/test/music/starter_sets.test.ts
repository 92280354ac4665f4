import { test } from 'node:test';
import assert from 'node:assert/strict';
import { starterSets } from '../../src/music/starter_sets.ts';
import { materialNames } from '../../src/texts/material_names.ts';
import { pitchGrid } from '../../src/sound/pitch_grid.ts';
import { voicings } from '../../src/sound/voicings.ts';
import { uiTexts } from '../../src/texts/ui_texts.ts';

// Each ball as "bpm material [note] [+offset] [voicing]" in the names the sets are described by.
function describe(ball: (typeof starterSets)[number]['balls'][number]): string {
  const parts = [String(ball.bpm), materialNames[ball.material]!.en];
  if (ball.note !== undefined) parts.push(pitchGrid[ball.note]!.names.en);
  if (ball.offset !== undefined) parts.push(`+${ball.offset}`);
  if (ball.voicing !== undefined) parts.push(voicings[ball.voicing]!.names.en);
  if (ball.subdivision !== undefined) parts.push(`/${ball.subdivision}`);
  if (ball.accents !== undefined) parts.push(`[${ball.accents.join('')}]`);
  return parts.join(' ');
}

test('the thirteen sets and then the two rhythm sets, in menu order, each ball by tempo, material, note, offset, voicing and rhythm', () => {
  const twinkle = [
    ['C4', '0'],
    ['C4', '0.142857'],
    ['G4', '0.285714'],
    ['G4', '0.428571'],
    ['A4', '0.571429'],
    ['A4', '0.714286'],
    ['G4', '0.857143'],
  ].map(([note, offset]) => `34.29 Bell ${note} +${offset}`);
  const expected: Record<string, string[]> = {
    metro60: ['60 Bell'],
    metro90: ['90 Bell'],
    metro120: ['120 Bell'],
    metro160: ['160 Bell'],
    blagovest: ['28 Deep Bell C3'],
    dvuzvon: ['60 Bell G3', '84 Bell C5 +0.5'],
    trezvon: ['168 Bell C5', '192 Bell E5 +0.3', '216 Bell G5 +0.6', '240 Bell C6 +0.15', '144 Bell G5 +0.8'],
    perezvon: [
      '40 Deep Bell C3',
      '176 Bell C5 +0',
      '196 Bell E5 +0.33',
      '212 Bell G5 +0.66',
      '228 Bell C6 +0.15',
    ],
    greek: ['90 Wood C5', '120 Wood E5 +0.5', '150 Wood G5 +0.25'],
    organ: ['60 Organ C4 Major'],
    strings: ['72 Strings C4 Minor'],
    twinkle,
    wave8: ['30 Bell', '60 Bell', '90 Bell', '120 Bell', '150 Bell', '180 Bell', '210 Bell', '240 Bell'],
    triplets: ['80 Marimba G4 /3 [3121]', '80 Click C4'],
    seven8: ['210 Wood C5 [3121211]', '30 Deep Bell C3'],
  };
  assert.deepEqual(Object.fromEntries(starterSets.map((set) => [set.id, set.balls.map(describe)])), expected);
  assert.deepEqual(
    starterSets.map((set) => set.id),
    Object.keys(expected),
  );
});

test("each set is named by its own key, and its tone indexes are the grid's", () => {
  const englishNames = starterSets.map((set) => uiTexts.en[set.nameKey]);
  assert.deepEqual(englishNames, [
    'Metronome 60',
    'Metronome 90',
    'Metronome 120',
    'Metronome 160',
    'Blagovest (single bell)',
    'Dvuzvon (two bells)',
    'Trezvon (all bells)',
    'Perezvon (festive chime)',
    'Greek rhythm (semantron)',
    'Organ chord (major)',
    'Strings (minor)',
    'Twinkle Twinkle',
    'Pendulum wave (8)',
    'Triplet feel',
    '7/8 (2+2+3)',
  ]);
  const notes = starterSets.flatMap((set) =>
    set.balls.flatMap((ball) => (ball.note === undefined ? [] : [ball.note])),
  );
  assert.deepEqual(
    [...new Set(notes)].sort((a, b) => a - b),
    [5, 8, 10, 13, 14, 15, 17, 18, 20],
  );
});
