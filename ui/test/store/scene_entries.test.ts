import { test } from 'node:test';
import assert from 'node:assert/strict';
import { sanitizeEntries } from '../../src/store/scene_entries.ts';

const base = { x: 0.5, length: 0.3 };

test('each field of an entry is clamped, rounded or dropped by its own rule', () => {
  const cases: readonly [string, Record<string, unknown>, Record<string, unknown>][] = [
    ['material -3 reads as 0', { material: -3 }, { material: 0 }],
    ['material 15 stays for the stage to clamp', { material: 15 }, { material: 15 }],
    ['material missing gives 0', {}, { material: 0 }],
    ['material not a number gives 0', { material: '2' }, { material: 0 }],
    ['material 2.5 rounds up', { material: 2.5 }, { material: 3 }],
    ['x and length are clamped', { x: -1, length: 5 }, { x: 0, length: 0.9 }],
    ['x above 1 and a tiny length', { x: 1.5, length: 0 }, { x: 1, length: 0.02 }],
    ['note rounds halves upward, stays at least 0', { note: 2.5 }, { note: 3 }],
    ['negative note and voicing become 0', { note: -7, voicing: -0.5 }, { note: 0, voicing: 0 }],
    ['note 30 stays for the stage to clamp', { note: 30 }, { note: 30 }],
    ['offset 1.5 reads as 0.99', { offset: 1.5 }, { offset: 0.99 }],
    ['a negative offset reads as 0', { offset: -0.2 }, { offset: 0 }],
    ['bpm is clamped, not rounded', { bpm: 34.29 }, { bpm: 34.29 }],
    ['bpm 0 and 400 clamp', { bpm: 400, voicing: 9 }, { bpm: 300, voicing: 9 }],
    ['bpm below 1 clamps up', { bpm: 0.2 }, { bpm: 1 }],
    ['angle is clamped to a quarter turn', { angle: 4 }, { angle: Math.PI / 2 }],
    ['angle below a quarter turn', { angle: -4 }, { angle: -Math.PI / 2 }],
    ['playing as a text is dropped', { playing: 'true' }, {}],
    ['playing 1 is dropped', { playing: 1 }, {}],
    ['playing true is kept', { playing: true }, { playing: true }],
    ['seq 0 is dropped', { seq: 0 }, {}],
    ['a seq that rounds to 0 is dropped', { seq: 5e-324 }, {}],
    ['seq 2.5 rounds to 3', { seq: 2.5 }, { seq: 3 }],
    ['a negative seq is dropped', { seq: -4 }, {}],
    [
      'non-finite optional fields are left out',
      { note: null, offset: 'x', bpm: Infinity, angle: NaN, seq: '3' },
      {},
    ],
    ['unknown fields are dropped', { colour: 'red', gesture: {} }, {}],
    ['subdivision 3 is kept', { subdivision: 3 }, { subdivision: 3 }],
    ['subdivision 0 and 2.5 clamp and round', { subdivision: 0 }, { subdivision: 1 }],
    ['subdivision 2.5 rounds up', { subdivision: 2.5 }, { subdivision: 3 }],
    ['subdivision 40 clamps to 8', { subdivision: 40 }, { subdivision: 8 }],
    ['subdivision not a number is left out', { subdivision: '3' }, {}],
    ['accents are kept', { accents: [3, 1, 2, 1, 2, 1, 1] }, { accents: [3, 1, 2, 1, 2, 1, 1] }],
    ['each level clamps and rounds', { accents: [9, -2, 1.6, 0] }, { accents: [3, 0, 2, 0] }],
    [
      'a bar past 12 beats is cut to 12',
      { accents: new Array(15).fill(2) },
      { accents: new Array(12).fill(2) },
    ],
    ['an empty list reads as absent', { accents: [] }, {}],
    ['a list holding a text reads as absent', { accents: [3, '1'] }, {}],
    ['a list holding null reads as absent', { accents: [3, null] }, {}],
    ['a list holding a non-finite number reads as absent', { accents: [3, Infinity] }, {}],
    ['accents as an object read as absent', { accents: { 0: 3 } }, {}],
    ['accents as a number read as absent', { accents: 3 }, {}],
  ];
  for (const [label, given, expected] of cases) {
    const [entry] = sanitizeEntries([{ ...base, ...given }]);
    assert.deepEqual(entry, { ...base, material: 0, ...expected }, label);
  }
});

test('an element that is not an object or lacks a finite x or length is dropped, the rest kept in order', () => {
  const list = [
    { length: 0.3 },
    { x: 0.1 },
    { x: '0.5', length: 0.3 },
    { x: NaN, length: 0.3 },
    { x: 0.2, length: Infinity },
    null,
    3,
    'x',
    [0.5, 0.3],
    true,
    { x: 0.1, length: 0.2, material: 4 },
    { x: 0.9, length: 0.4, material: 5 },
  ];
  assert.deepEqual(sanitizeEntries(list), [
    { x: 0.1, length: 0.2, material: 4 },
    { x: 0.9, length: 0.4, material: 5 },
  ]);
  for (const notAList of [null, undefined, {}, { 0: base, length: 1 }, 'text', 7]) {
    assert.deepEqual(sanitizeEntries(notAList), []);
  }
});

test('a checked entry holds its fields in the stored order whatever order they came in', () => {
  const [entry] = sanitizeEntries([
    {
      seq: 4,
      playing: true,
      angle: 0.3,
      bpm: 90,
      voicing: 2,
      offset: 0.25,
      note: 12,
      material: 3,
      length: 0.4,
      x: 0.6,
    },
  ]);
  assert.deepEqual(Object.keys(entry!), [
    'x',
    'length',
    'material',
    'note',
    'offset',
    'voicing',
    'bpm',
    'angle',
    'playing',
    'seq',
  ]);
  assert.equal(
    JSON.stringify(entry),
    '{"x":0.6,"length":0.4,"material":3,"note":12,"offset":0.25,"voicing":2,"bpm":90,"angle":0.3,"playing":true,"seq":4}',
  );
});

test('seqs too large to count on are renumbered in their order, every ball kept', () => {
  const at = (seqs: unknown[]) => sanitizeEntries(seqs.map((seq, i) => ({ ...base, x: i / 10, seq })));
  // [stored seqs, seqs read]
  const cases: [unknown[], (number | undefined)[]][] = [
    [
      [3, 1, 2],
      [3, 1, 2],
    ],
    [
      [2 ** 26 - 1, 5],
      [2 ** 26 - 1, 5],
    ],
    [
      [2 ** 26, 5],
      [2, 1],
    ],
    [
      [2 ** 53, 2 ** 53 + 2, 7],
      [2, 3, 1],
    ],
    [
      [Number.MAX_VALUE, 1e300, 4],
      [3, 2, 1],
    ],
    [
      [1e20, 1e20, 9],
      [2, 3, 1],
    ],
    [
      [2 ** 60, 'x', null, 0, 2],
      [2, undefined, undefined, undefined, 1],
    ],
    [
      [Infinity, -1e300, 2 ** 40],
      [undefined, undefined, 1],
    ],
  ];
  for (const [stored, read] of cases) {
    const entries = at(stored);
    assert.equal(entries.length, stored.length, `every ball kept: ${stored}`);
    assert.deepEqual(
      entries.map((e) => e.seq),
      read,
      `${stored}`,
    );
    assert.deepEqual(
      entries.map((e) => e.x),
      stored.map((_, i) => i / 10),
      'in their places',
    );
  }
});
