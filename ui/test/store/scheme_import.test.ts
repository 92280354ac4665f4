import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readSchemeFile, type SchemeFileContent } from '../../src/store/scheme_file.ts';
import { importSchemeFile } from '../../src/store/scheme_import.ts';
import { loadRoutines, saveRoutine } from '../../src/store/routines_store.ts';
import { loadSchemes } from '../../src/store/schemes_store.ts';
import { storeKeys } from '../../src/store/store_keys.ts';
import { fakeStorage } from './fake_storage.ts';
import { practiceOff } from '../../src/store/practice_store.ts';

const ball = { x: 0.5, length: 0.3, material: 1, bpm: 100 };
const settings = { musical: true, measure: 3, accent: 'off' };
const context = { presets: [60, 120], schemeWord: 'Scheme', routineWord: 'Routine', now: 1000 };

function content(body: object): SchemeFileContent {
  const reading = readSchemeFile(JSON.stringify({ pendalo: 1, ...body }));
  assert.ok(reading.ok);
  return reading.content;
}

test('an imported scheme is stored beside a namesake as "(2)", "(3)", with the settings it came with', () => {
  const storage = fakeStorage();
  const file = content({
    name: 'Waltz',
    scene: [ball],
    settings,
    practice: { ...practiceOff(), countIn: 2 },
  });
  const names = [1, 2, 3].map(() => {
    const imported = importSchemeFile(storage, file, context);
    assert.equal(imported.kind, 'scheme');
    return imported.kind === 'scheme' ? imported.scheme.name : '';
  });
  assert.deepEqual(names, ['Waltz', 'Waltz (2)', 'Waltz (3)']);
  const stored = loadSchemes(storage);
  assert.deepEqual(stored.map((s) => s.name).sort(), ['Waltz', 'Waltz (2)', 'Waltz (3)']);
  assert.deepEqual(stored[0], {
    name: stored[0]!.name,
    presets: [60, 120],
    balls: [ball],
    savedAt: 1000,
    settings,
    practice: { ...practiceOff(), countIn: 2 },
  });
  const unnamed = importSchemeFile(storage, content({ scene: [] }), context);
  assert.equal(unnamed.kind === 'scheme' && unnamed.scheme.name, 'Scheme 4');
});

test('an imported routine stores its schemes once and names each part by what was stored', () => {
  const storage = fakeStorage({
    [storeKeys.schemes]: JSON.stringify([
      { name: 'Intro', presets: [], balls: [{ ...ball, bpm: 50 }], savedAt: 1 },
    ]),
  });
  saveRoutine(storage, { name: 'Gig', parts: [], loop: false });
  const intro = { name: 'Intro', scene: [ball] };
  const verse = { name: 'Verse', scene: [ball], settings };
  const file = content({
    routine: {
      name: 'Gig',
      parts: [{ scheme: intro, bars: 4 }, { scheme: verse, minutes: 2, tempo: 80 }, { scheme: verse }],
      loop: true,
    },
  });
  const first = importSchemeFile(storage, file, context);
  assert.ok(first.kind === 'routine');
  assert.equal(first.routine.name, 'Gig (2)');
  assert.deepEqual(
    first.routine.parts.map((p) => p.scheme),
    ['Intro (2)', 'Verse', 'Verse'],
  );
  // Opened again, the routine plays the schemes the first opening stored.
  const second = importSchemeFile(storage, file, context);
  assert.ok(second.kind === 'routine');
  assert.deepEqual(
    second.routine.parts.map((p) => p.scheme),
    ['Intro (2)', 'Verse', 'Verse'],
  );
  assert.deepEqual(
    loadSchemes(storage)
      .map((s) => s.name)
      .sort(),
    ['Intro', 'Intro (2)', 'Verse'],
  );
  assert.deepEqual(
    loadRoutines(storage).map((r) => r.name),
    ['Gig (3)', 'Gig (2)', 'Gig'],
  );
  assert.deepEqual(loadRoutines(storage)[0], {
    name: 'Gig (3)',
    parts: [
      { scheme: 'Intro (2)', length: { kind: 'bars', bars: 4 }, tempo: 100 },
      { scheme: 'Verse', length: { kind: 'minutes', minutes: 2 }, tempo: 80 },
      { scheme: 'Verse', length: { kind: 'open' }, tempo: 100 },
    ],
    loop: true,
  });
});

test("a routine's scheme is played from the store only where its balls, settings and practice all match", () => {
  const countIn = { ...practiceOff(), countIn: 2 };
  const gaps = { ...practiceOff(), gap: { on: true, play: 2, mute: 1, random: 0 } };
  // [what the store holds beside the scene, what the file's scheme carries, the part then plays]
  const cases: [object, object, string][] = [
    [{ practice: countIn }, { practice: countIn }, 'Intro'],
    [{}, {}, 'Intro'],
    [{ practice: countIn }, { practice: gaps }, 'Intro (2)'],
    [{ practice: countIn }, {}, 'Intro (2)'],
    [{}, { practice: countIn }, 'Intro (2)'],
    [{ settings }, { settings: { ...settings, measure: 4 } }, 'Intro (2)'],
    [{ settings, practice: countIn }, { settings, practice: countIn }, 'Intro'],
  ];
  for (const [stored, carried, plays] of cases) {
    const storage = fakeStorage({
      [storeKeys.schemes]: JSON.stringify([
        { name: 'Intro', presets: [], balls: [ball], savedAt: 1, ...stored },
      ]),
    });
    const file = content({
      routine: { name: 'Gig', parts: [{ scheme: { name: 'Intro', scene: [ball], ...carried } }] },
    });
    const imported = importSchemeFile(storage, file, context);
    assert.ok(imported.kind === 'routine');
    const shown = JSON.stringify([stored, carried]);
    assert.equal(imported.routine.parts[0]!.scheme, plays, shown);
    // What the part plays is what the file carried.
    const played = loadSchemes(storage).find((s) => s.name === plays)!;
    assert.deepEqual(played.practice ?? null, (carried as { practice?: object }).practice ?? null, shown);
  }
});
