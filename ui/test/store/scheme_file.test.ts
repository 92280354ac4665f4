import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
  readSchemeFile,
  SCHEME_FILE_MAX_BYTES,
  schemeFileName,
  writeRoutineFile,
  writeSchemeFile,
  type SchemeFileReading,
} from '../../src/store/scheme_file.ts';
import { practiceOff } from '../../src/store/practice_store.ts';
import { PART_BARS_MAX } from '../../src/store/routine_parts.ts';
import { FILE_SOUND_MAX_RATE } from '../../src/store/file_sounds.ts';
import { readFileSync } from 'node:fs';

const ball = { x: 0.25, length: 0.4, material: 2, bpm: 90, playing: true, seq: 1 };
const scheme = {
  name: 'Waltz',
  scene: [ball],
  settings: { musical: true, measure: 3, accent: 'ring' },
  practice: { ...practiceOff(), countIn: 1 },
};
const file = (body: object) => JSON.stringify({ pendalo: 1, ...body });
const problem = (reading: SchemeFileReading) => (reading.ok ? 'ok' : reading.problem);

test('files this build cannot use are refused with their reason', () => {
  const good = file(scheme);
  const cases: [string, string, string][] = [
    ['empty text', '', 'notJson'],
    ['truncated', good.slice(0, good.length - 5), 'notJson'],
    ['binary', '\u0000\u0001PNG\u0002', 'notJson'],
    ['a JSON list', '[1,2]', 'notPendalo'],
    ['JSON null', 'null', 'notPendalo'],
    ['no version', JSON.stringify(scheme), 'notPendalo'],
    ['version as text', JSON.stringify({ ...scheme, pendalo: '1' }), 'notPendalo'],
    ['version 0', JSON.stringify({ ...scheme, pendalo: 0 }), 'notPendalo'],
    ['newer version', JSON.stringify({ ...scheme, pendalo: 2 }), 'newer'],
    ['a newer minor step', JSON.stringify({ ...scheme, pendalo: 1.1 }), 'newer'],
    ['no scene', file({ name: 'x' }), 'empty'],
    ['scene not a list', file({ name: 'x', scene: { 0: ball } }), 'empty'],
    ['only unusable entries', file({ name: 'x', scene: [{ x: 'a', length: 1 }, null, 7] }), 'empty'],
    ['routine without parts', file({ routine: { name: 'r', parts: [] } }), 'empty'],
    [
      'routine whose parts have no scheme',
      file({ routine: { name: 'r', parts: [{ bars: 4 }, 'x'] } }),
      'empty',
    ],
    ['routine null', file({ routine: null, ...scheme }), 'empty'],
    ['over the limit', file({ ...scheme, pad: 'x'.repeat(SCHEME_FILE_MAX_BYTES) }), 'tooLarge'],
    [
      'over the limit in UTF-8 only',
      file({ ...scheme, pad: '\u00e9'.repeat(Math.ceil(SCHEME_FILE_MAX_BYTES * 0.6)) }),
      'tooLarge',
    ],
  ];
  for (const [what, text, reason] of cases) assert.equal(problem(readSchemeFile(text)), reason, what);
});

test('a scheme file reads as the store would read its parts; unknown fields are ignored', () => {
  const reading = readSchemeFile(
    '\ufeff' +
      file({
        name: '  Waltz  ',
        scene: [{ ...ball, x: 4, offset: 3, future: 'x' }, { y: 1 }],
        settings: { musical: 'yes', measure: 99, accent: 'RING' },
        practice: [1],
        comment: 'from a later build',
      }),
  );
  assert.deepEqual(reading, {
    ok: true,
    content: {
      kind: 'scheme',
      scheme: {
        name: 'Waltz',
        scene: [{ x: 1, length: 0.4, material: 2, offset: 0.99, bpm: 90, playing: true, seq: 1 }],
        settings: { musical: false, measure: 12, accent: 'soft' },
        practice: null,
      },
    },
    sounds: [],
  });
});

test('an old file without settings, practice or a name still opens; an empty scene is an empty stage', () => {
  assert.deepEqual(readSchemeFile(file({ scene: [{ x: 0.5, length: 0.3 }] })), {
    ok: true,
    content: {
      kind: 'scheme',
      scheme: { name: '', scene: [{ x: 0.5, length: 0.3, material: 0 }], settings: null, practice: null },
    },
    sounds: [],
  });
  assert.equal(problem(readSchemeFile(file({ name: 'Silence', scene: [] }))), 'ok');
});

test('a routine keeps its playable parts in order with their lengths and tempos checked', () => {
  const parts = [
    { scheme, bars: 8, tempo: 120 },
    { scheme: { name: 'broken' }, bars: 4 },
    { scheme, minutes: 2.4, tempo: 10 },
    { scheme, bars: 'many', minutes: 'few', tempo: 500 },
    { scheme, bars: 0, minutes: 3 },
  ];
  const reading = readSchemeFile(file({ routine: { name: 'Set', parts, loop: 1 } }));
  assert.ok(reading.ok && reading.content.kind === 'routine');
  const { routine } = reading.content;
  assert.deepEqual(
    routine.parts.map((p) => [p.length, p.tempo]),
    [
      [{ kind: 'bars', bars: 8 }, 120],
      [{ kind: 'minutes', minutes: 2 }, 50],
      [{ kind: 'open' }, 150],
      [{ kind: 'bars', bars: 1 }, 100],
    ],
  );
  assert.equal(routine.loop, false);
  assert.deepEqual(routine.parts[0]!.scheme.settings, scheme.settings);
});

test('what this build writes it reads back unchanged', () => {
  const read = readSchemeFile(file(scheme));
  assert.ok(read.ok && read.content.kind === 'scheme');
  const text = writeSchemeFile(read.content.scheme);
  assert.ok(text.endsWith('}\n'));
  assert.deepEqual(readSchemeFile(text), read);
  assert.deepEqual(Object.keys(JSON.parse(text)), ['pendalo', 'name', 'scene', 'settings', 'practice']);

  const routine = {
    name: 'Set',
    loop: true,
    parts: [
      { scheme: read.content.scheme, length: { kind: 'bars', bars: 4 } as const, tempo: 90 },
      { scheme: read.content.scheme, length: { kind: 'open' } as const, tempo: 100 },
    ],
  };
  const routineText = writeRoutineFile(routine);
  assert.deepEqual(JSON.parse(routineText).routine.parts[0], { scheme, bars: 4, tempo: 90 });
  assert.deepEqual(readSchemeFile(routineText), {
    ok: true,
    content: { kind: 'routine', routine },
    sounds: [],
  });
});

/** Where a reading holds anything but plain records, lists and values: a key that reaches a
 *  prototype, or an object whose prototype is not the plain one. */
function leaks(value: unknown, path = 'reading'): string[] {
  if (value === null || typeof value !== 'object') return [];
  const plain = Array.isArray(value) ? Array.prototype : Object.prototype;
  const found = Object.getPrototypeOf(value) === plain ? [] : [`${path} has another prototype`];
  for (const key of Object.getOwnPropertyNames(value)) {
    if (['__proto__', 'constructor', 'prototype', 'polluted'].includes(key)) found.push(`${path}.${key}`);
    else found.push(...leaks((value as Record<string, unknown>)[key], `${path}.${key}`));
  }
  return found;
}

test('hostile files give plain data, each read by the rules, and never throw', () => {
  const plainScheme = (name: string, scene: object[], settings: object | null = null) => ({
    ok: true,
    content: { kind: 'scheme', scheme: { name, scene, settings, practice: null } },
    sounds: [],
  });
  const cases: [string, string, object][] = [
    [
      'a list nested 100000 deep',
      '['.repeat(100000) + ']'.repeat(100000),
      { ok: false, problem: 'notPendalo' },
    ],
    // Built from text: an object literal's __proto__ sets the prototype and JSON drops it.
    [
      'a __proto__ key at the top',
      '{"pendalo":1,"name":"p","scene":[{"x":0.5,"length":0.3}],"__proto__":{"polluted":true}}',
      plainScheme('p', [{ x: 0.5, length: 0.3, material: 0 }]),
    ],
    [
      'a __proto__ key in a ball, a constructor beside the scene',
      '{"pendalo":1,"name":"p","scene":[{"x":0.5,"length":0.3,"__proto__":{"polluted":1}}],"constructor":{"prototype":{"polluted":1}}}',
      plainScheme('p', [{ x: 0.5, length: 0.3, material: 0 }]),
    ],
    [
      'a name that is no text, a bar of 1e308 beats',
      file({ name: { toString: 1 }, scene: [ball], settings: { measure: 1e308 } }),
      plainScheme('', [ball], { musical: false, measure: 12, accent: 'soft' }),
    ],
  ];
  for (const [what, text, expected] of cases) {
    assert.ok(text.includes('__proto__') === what.includes('__proto__'), `${what}: the key is in the text`);
    const reading = readSchemeFile(text);
    assert.deepEqual(reading, expected, what);
    assert.deepEqual(leaks(reading), [], what);
  }
  assert.equal(
    ({} as Record<string, unknown>).polluted,
    undefined,
    'nothing reached the prototype of every object',
  );
  const many = readSchemeFile(
    file({ routine: { name: 'r', parts: new Array(2000).fill({ scheme, bars: 1e9 }) } }),
  );
  assert.ok(many.ok && many.content.kind === 'routine', problem(many));
  assert.equal(many.content.routine.parts.length, 2000);
  assert.deepEqual(many.content.routine.parts[0]!.length, { kind: 'bars', bars: PART_BARS_MAX });
  assert.deepEqual(leaks(many), []);
});

test('file names keep the name and lose what desktops refuse', () => {
  assert.equal(schemeFileName('Waltz in 3'), 'Waltz in 3.pendalo');
  assert.equal(schemeFileName('a/b\\c:d*?"<>|\u0001'), 'a_b_c_d_______.pendalo');
  assert.equal(schemeFileName('  '), 'pendalo.pendalo');
  assert.equal(schemeFileName('..'), 'pendalo.pendalo');
});

test("the page's file limit is the host's: twelve of the longest own sounds beyond the balls' megabyte", () => {
  const header = readFileSync(
    new URL('../../../host/include/pendalo/host/page_files.hpp', import.meta.url),
    'utf8',
  );
  const limit = /max_page_file_bytes = (\d+);/.exec(header);
  assert.ok(limit, 'the host header names its limit');
  assert.equal(Number(limit[1]), SCHEME_FILE_MAX_BYTES);
  // Four seconds of 32-bit samples at the highest rate, as base64, twelve times.
  assert.ok(SCHEME_FILE_MAX_BYTES - 1024 * 1024 >= 12 * ((4 * FILE_SOUND_MAX_RATE * 4) / 3));
});
