import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { OwnSoundShelf, nameFromFile } from '../../src/store/own_sound_shelf.ts';
import type { OwnSoundsDb, StoredOwnSound } from '../../src/store/own_sounds_db.ts';
import type { OwnSound } from '../../src/sound/own/own_sounds.ts';

/** A database in memory; `refuse` makes every write fail. */
function memoryDb(refuse = false): OwnSoundsDb & { rows: Map<string, StoredOwnSound> } {
  const rows = new Map<string, StoredOwnSound>();
  return {
    rows,
    all: async () => [...rows.values()],
    put: async (s) => !refuse && (rows.set(s.id, s), true),
    remove: async (id) => !refuse && rows.delete(id),
  };
}

const recording = (seed: number) => ({
  rate: 48_000,
  samples: new Float32Array(64).map((_, i) => Math.sin(i * seed)),
  root: seed > 5 ? null : 220 * seed,
});

function shelf(db = memoryDb()) {
  const handed: (OwnSound | null)[][] = [];
  return {
    db,
    handed,
    shelf: new OwnSoundShelf(
      db,
      (slots) => handed.push([...slots]),
      () => null,
    ),
  };
}

describe('the shelf of own sounds', () => {
  test('adds under a free name, knows the same audio again, and keeps each sound in its slot', async () => {
    const { db, handed, shelf: s } = shelf();
    const a = await s.add(recording(1), 'Pipe');
    const b = await s.add(recording(2), 'Pipe');
    const again = await s.add(recording(1), 'Other');
    assert.ok(a.ok && b.ok && again.ok);
    assert.deepEqual([a.value.name, b.value.name], ['Pipe', 'Pipe (2)']);
    assert.deepEqual(again.value, a.value, 'the same audio is the same sound, under its first name');
    assert.deepEqual(
      s.list().map((x) => x.name),
      ['Pipe', 'Pipe (2)'],
    );
    assert.equal(db.rows.size, 2);
    assert.ok(await s.remove(a.value.id));
    const c = await s.add(recording(7), 'Rim');
    assert.ok(c.ok && !c.value.pitched);
    // The deleted sound's slot is taken by the next one; the other sound never moved.
    assert.deepEqual(
      handed
        .at(-1)!
        .slice(0, 3)
        .map((x) => x?.name ?? null),
      ['Rim', 'Pipe (2)', null],
    );
  });

  test('sounds added at once (a file bringing several) take a slot and a name each', async () => {
    const { db, shelf: s } = shelf();
    const added = await Promise.all([s.add(recording(1), 'Pipe'), s.add(recording(2), 'Pipe')]);
    assert.deepEqual(
      added.map((a) => a.ok && a.value.name),
      ['Pipe', 'Pipe (2)'],
    );
    assert.deepEqual(
      [...db.rows.values()].map((r) => r.slot),
      [0, 1],
    );
  });

  test('a sound kept is read back by the next page in its slot', async () => {
    const { db, shelf: first } = shelf();
    await first.add(recording(1), 'Pipe');
    await first.add(recording(2), 'Bell');
    const { handed, shelf: next } = shelf(db);
    await next.load();
    assert.deepEqual(
      next.list().map((x) => x.name),
      ['Pipe', 'Bell'],
    );
    assert.deepEqual(
      handed[0]!.slice(0, 2).map((x) => x?.recording.root),
      [220, 440],
    );
  });

  test('renames to a new free name only', async () => {
    const { shelf: s } = shelf();
    const a = await s.add(recording(1), 'Pipe');
    await s.add(recording(2), 'Bell');
    assert.ok(a.ok);
    assert.equal(await s.rename(a.value.id, '  Bell '), false);
    assert.equal(await s.rename(a.value.id, '   '), false);
    assert.equal(await s.rename(a.value.id, ' Reed '), true);
    assert.deepEqual(
      s.list().map((x) => x.name),
      ['Reed', 'Bell'],
    );
  });

  test('refuses a thirteenth sound, and a sound the database will not keep, changing nothing', async () => {
    const { handed, shelf: s } = shelf();
    for (let k = 1; k <= 12; k++) assert.ok((await s.add(recording(k + 0.5), `S${k}`)).ok);
    const before = handed.length;
    assert.deepEqual(await s.add(recording(99), 'More'), { ok: false, problem: 'full' });
    assert.equal(handed.length, before);
    const refusing = shelf(memoryDb(true));
    assert.deepEqual(await refusing.shelf.add(recording(1), 'Pipe'), { ok: false, problem: 'notStored' });
    assert.deepEqual(refusing.shelf.list(), []);
    assert.equal(refusing.handed.length, 0);
  });

  test('names a sound after its file', () => {
    const cases: [string, string][] = [
      ['rimshot.wav', 'rimshot'],
      ['C:\\takes\\count.mp3', 'count'],
      ['/home/me/pipe.tar.flac', 'pipe.tar'],
      ['.ogg', 'Sound'],
      [`${'x'.repeat(60)}.wav`, 'x'.repeat(40)],
    ];
    for (const [file, name] of cases) assert.equal(nameFromFile(file, 'Sound'), name, file);
  });
});
