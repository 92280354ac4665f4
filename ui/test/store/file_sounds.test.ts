import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import {
  readSchemeFile,
  writeRoutineFile,
  writeSchemeFile,
  type FileScheme,
} from '../../src/store/scheme_file.ts';
import { FILE_SOUND_MAX_RATE, type FileSound } from '../../src/store/file_sounds.ts';
import { shelveFileSounds } from '../../src/store/file_sounds_import.ts';
import { OwnSoundShelf } from '../../src/store/own_sound_shelf.ts';
import type { OwnSoundsDb, StoredOwnSound } from '../../src/store/own_sounds_db.ts';
import { soundId } from '../../src/sound/own/sound_id.ts';

/** Audio whose floats JSON numbers or 16 bits would not keep: subnormals, -0, odd fractions. */
function audio(seed: number, length = 480): Float32Array<ArrayBuffer> {
  const samples = new Float32Array(length).map(
    (_, i) => 0.95 * Math.sin(i * seed + seed) * Math.exp(-i / 200),
  );
  samples[1] = -0;
  samples[2] = 1.4e-45;
  return samples;
}

function carried(name: string, seed: number, root: number | null = 220): FileSound {
  const recording = { rate: 48_000, samples: audio(seed), root };
  return { id: soundId(48_000, recording.samples), name, recording };
}

const ball = (sound?: string) => ({
  x: 0.5,
  length: 0.3,
  material: 3,
  bpm: 90,
  seq: 1,
  ...(sound ? { sound } : {}),
});
const schemeOf = (...scene: ReturnType<typeof ball>[]): FileScheme => ({
  name: 'Pipes',
  scene,
  settings: null,
  practice: null,
});

const bytes = (samples: Float32Array) =>
  new Uint8Array(samples.buffer, samples.byteOffset, samples.byteLength);

describe("a scheme file's own sounds", () => {
  test('travel through the file text sample for sample, in schemes and routines alike', () => {
    const pipe = carried('Pipe', 1);
    const drum = carried('Drum', 2, null);
    const scheme = schemeOf(ball(pipe.id), ball(drum.id));
    const routine = {
      name: 'Set',
      loop: false,
      parts: [{ scheme, length: { kind: 'open' } as const, tempo: 100 }],
    };
    for (const text of [writeSchemeFile(scheme, [pipe, drum]), writeRoutineFile(routine, [pipe, drum])]) {
      const reading = readSchemeFile(text);
      assert.ok(reading.ok);
      assert.deepEqual(
        reading.sounds.map((s) => [s.id, s.name, s.recording.rate, s.recording.root]),
        [
          [pipe.id, 'Pipe', 48_000, 220],
          [drum.id, 'Drum', 48_000, null],
        ],
      );
      for (const [k, s] of reading.sounds.entries()) {
        const sent = [pipe, drum][k]!.recording.samples;
        assert.deepEqual(bytes(s.recording.samples), bytes(sent), `${s.name}: the same bits`);
        assert.equal(soundId(s.recording.rate, s.recording.samples), s.id, `${s.name}: the same digest`);
      }
    }
    // A file without own sounds is written as before, with no field at all.
    assert.equal('sounds' in JSON.parse(writeSchemeFile(scheme)), false);
  });

  test('a damaged entry is left out and the rest are kept; at most twelve, the first of an id', () => {
    const good = carried('Good', 3);
    const entry = JSON.parse(writeSchemeFile(schemeOf(), [good])).sounds[0];
    const other = { ...entry, name: 'Damaged' };
    const damaged: [string, unknown][] = [
      ['not a record', 'x'],
      ['no id', { ...other, id: undefined }],
      ['an id that is no id', { ...other, id: '../x' }],
      ['a rate below the range', { ...other, rate: 4000 }],
      ['a rate above the range', { ...other, rate: FILE_SOUND_MAX_RATE * 2 }],
      ['a fractional rate', { ...other, rate: 48_000.5 }],
      ['a root of zero', { ...other, root: 0 }],
      ['a root as text', { ...other, root: '220' }],
      ['samples that are not base64', { ...other, samples: '@@@@' }],
      ['samples cut inside a float', { ...other, samples: 'AAAAAAA=' }],
      ['no samples', { ...other, samples: '' }],
      [
        'a NaN sample',
        { ...other, samples: Buffer.from(new Float32Array([0, NaN]).buffer).toString('base64') },
      ],
      [
        'an infinite sample',
        { ...other, samples: Buffer.from(new Float32Array([Infinity]).buffer).toString('base64') },
      ],
      [
        'a sample past full scale',
        { ...other, samples: Buffer.from(new Float32Array([0, 8]).buffer).toString('base64') },
      ],
      [
        'longer than four seconds',
        { ...other, rate: 8000, samples: Buffer.alloc(4 * 8001 * 4).toString('base64') },
      ],
    ];
    for (const [what, bad] of damaged) {
      const text = JSON.stringify({ pendalo: 1, ...schemeOf(ball(good.id)), sounds: [bad, entry] });
      const reading = readSchemeFile(text);
      assert.ok(reading.ok, what);
      assert.deepEqual(
        reading.sounds.map((s) => s.name),
        ['Good'],
        what,
      );
    }
    const many = Array.from({ length: 14 }, (_, k) => ({
      ...entry,
      id: `s${k === 1 ? 0 : k}`,
      name: `${k}`,
    }));
    const reading = readSchemeFile(JSON.stringify({ pendalo: 1, ...schemeOf(), sounds: many }));
    assert.ok(reading.ok);
    assert.deepEqual(
      reading.sounds.map((s) => s.name),
      ['0', '2', '3', '4', '5', '6', '7', '8', '9', '10', '11'],
    );
    for (const field of [null, 'x', {}, 7]) {
      const read = readSchemeFile(JSON.stringify({ pendalo: 1, ...schemeOf(ball(good.id)), sounds: field }));
      assert.ok(read.ok && read.sounds.length === 0, JSON.stringify(field));
    }
  });
});

/** A database in memory. */
function memoryDb(): OwnSoundsDb {
  const rows = new Map<string, StoredOwnSound>();
  return {
    all: async () => [...rows.values()],
    put: async (s) => (rows.set(s.id, s), true),
    remove: async (id) => rows.delete(id),
  };
}

describe('opening a file with own sounds', () => {
  test('shelves what its balls name: the same audio reused, a name in use numbered, the balls renamed', async () => {
    const shelf = new OwnSoundShelf(
      memoryDb(),
      () => undefined,
      () => null,
    );
    const mine = carried('Pipe', 1);
    await shelf.add(mine.recording, 'Pipe');
    // Another machine's pipe, our own pipe under another name and id, and one no ball names.
    const theirs = carried('Pipe', 2);
    const ours = { ...carried('Flute', 1), id: 'elsewhere' };
    const unused = carried('Unused', 4);
    const content = { kind: 'scheme', scheme: schemeOf(ball(theirs.id), ball('elsewhere'), ball()) } as const;
    const shelved = await shelveFileSounds(shelf, content, [theirs, ours, unused], 'Sound');
    assert.equal(shelved.leftOut, false);
    assert.deepEqual(
      shelf.list().map((s) => s.name),
      ['Pipe', 'Pipe (2)'],
    );
    assert.ok(shelved.content.kind === 'scheme');
    assert.deepEqual(
      shelved.content.scheme.scene.map((b) => b.sound),
      [shelf.list()[1]!.id, mine.id, undefined],
    );
  });

  test('a full shelf takes nothing: the balls keep their material and the player is told', async () => {
    const shelf = new OwnSoundShelf(
      memoryDb(),
      () => undefined,
      () => null,
    );
    for (let k = 0; k < 12; k++) await shelf.add(carried(`${k}`, 10 + k).recording, `${k}`);
    const extra = carried('Extra', 2);
    const kept = carried('Kept', 10);
    const content = { kind: 'scheme', scheme: schemeOf(ball(extra.id), ball(kept.id)) } as const;
    const shelved = await shelveFileSounds(shelf, content, [extra, kept], 'Sound');
    assert.equal(shelved.leftOut, true);
    assert.ok(shelved.content.kind === 'scheme');
    assert.deepEqual(
      shelved.content.scheme.scene.map((b) => [b.material, b.sound]),
      [
        [3, undefined],
        [3, kept.id],
      ],
    );
    const none = await shelveFileSounds(null, content, [extra], 'Sound');
    assert.equal(none.leftOut, true);
  });
});
