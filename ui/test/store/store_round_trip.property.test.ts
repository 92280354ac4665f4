// What the store writes, it reads back: a valid value reads back equal to what was written, and
// any other value reads back inside its range as the nearest valid value. What a read should
// give is worked out here from the ranges alone, never by the store's own readers.

import { test } from 'node:test';
import assert from 'node:assert/strict';
import fc from 'fast-check';
import { loadCurrentSet, storeCurrentSet, type CurrentSet } from '../../src/store/current_set.ts';
import { loadStoredLanguage, storeLanguage } from '../../src/store/language_store.ts';
import { loadPresets, storePresets } from '../../src/store/presets_store.ts';
import { loadPractice, storePractice } from '../../src/store/practice_store.ts';
import { loadRoutines, storeRoutines } from '../../src/store/routines_store.ts';
import { MAX_SEQ, sanitizeEntries, type StoredSceneEntry } from '../../src/store/scene_entries.ts';
import { loadStoredScene, storeScene } from '../../src/store/scene_store.ts';
import {
  loadSchemes,
  sanitizeSchemes,
  saveScheme,
  storeSchemes,
  type Scheme,
} from '../../src/store/schemes_store.ts';
import {
  type FlagSetting,
  type NumberSetting,
  loadAccent,
  loadFlag,
  loadNumberSetting,
  storeAccent,
  storeFlag,
  storeNumberSetting,
} from '../../src/store/settings_store.ts';
import type { AccentStyle } from '../../src/sound/sound_types.ts';
import type { Language } from '../../src/texts/ui_texts.ts';
import { fakeStorage } from './fake_storage.ts';
import { storeReaders } from './store_readers.ts';
import { storeKeys } from '../../src/store/store_keys.ts';
import {
  anyNumber,
  anyValue,
  entryList,
  numberNear,
  practiceLike,
  routineLike,
  schemeLike,
  validEntry,
  validPractice,
  validPresets,
  validRoutines,
  validSchemes,
} from './stored_values.ts';

const finite = (v: unknown): v is number => typeof v === 'number' && Number.isFinite(v);
/** A written value in a message: generated objects may carry a `toString` that String() throws on. */
const shown = (v: unknown): string => {
  try {
    return JSON.stringify(v) ?? String(v);
  } catch {
    return Object.prototype.toString.call(v);
  }
};

/**
 * Why `read` is not the nearest valid value to `written` in lo..hi (whole numbers only when
 * `whole`), or null. A whole number halfway between two may go to either.
 */
function notNearest(read: unknown, written: number, lo: number, hi: number, whole: boolean): string | null {
  const inRange = Math.min(hi, Math.max(lo, written));
  const ok =
    typeof read === 'number' &&
    read >= lo &&
    read <= hi &&
    (whole ? Number.isInteger(read) && Math.abs(read - inRange) <= 0.5 : read === inRange);
  return ok ? null : `${shown(read)} for ${written} in ${lo}..${hi}${whole ? ' (whole)' : ''}`;
}

/** Checks a field read from a written field: absent when the written one is no finite number
 *  (or `missing` when the field is always there), else the nearest valid value. */
function assertField(
  read: Record<string, unknown>,
  written: Record<string, unknown>,
  field: string,
  [lo, hi, whole]: readonly [number, number, boolean],
  missing?: unknown,
): void {
  const w = written[field];
  if (!finite(w)) {
    if (missing === undefined) assert.ok(!(field in read), `${field} ${shown(w)} reads as none`);
    else assert.equal(read[field], missing, `${field} ${shown(w)} reads as its default`);
    return;
  }
  assert.equal(notNearest(read[field], w, lo, hi, whole), null, field);
}

const HALF_PI = Math.PI / 2;
/** Each scene entry field's range: [lowest, highest, whole]. */
const ENTRY_RANGES = {
  x: [0, 1, false],
  length: [0.02, 0.9, false],
  material: [0, Infinity, true],
  note: [0, Infinity, true],
  offset: [0, 0.99, false],
  voicing: [0, Infinity, true],
  bpm: [1, 300, false],
  angle: [-HALF_PI, HALF_PI, false],
  tone: [0, Infinity, true],
  subdivision: [1, 8, true],
} as const;

/** A written seq as a ball keeps it: counted from 1, so one nearer 0 is none. */
const seqWritten = (e: Record<string, unknown>) =>
  finite(e.seq) && e.seq >= 0.5 ? Math.floor(e.seq + 0.5) : undefined;

/** Checks an entry read from a written one; `renumbered` where some seq of its list was past
 *  MAX_SEQ, so that its seq is a place in the list's order (checked by the caller). */
function assertEntryNear(read: StoredSceneEntry, written: Record<string, unknown>, renumbered = false): void {
  const r = read as unknown as Record<string, unknown>;
  for (const [field, range] of Object.entries(ENTRY_RANGES))
    assertField(r, written, field, range, field === 'material' ? 0 : undefined);
  assert.equal(read.playing, written.playing === true ? true : undefined, 'playing');
  if (seqWritten(written) === undefined) assert.equal(read.seq, undefined, 'seq');
  else if (!renumbered)
    assert.equal(notNearest(read.seq, written.seq as number, 1, MAX_SEQ, true), null, 'seq');
  const accents = written.accents;
  if (Array.isArray(accents) && accents.length > 0 && accents.every(finite)) {
    assert.equal(read.accents?.length, Math.min(12, accents.length), 'a pattern is cut to 12 beats');
    read.accents!.forEach((level, i) =>
      assert.equal(notNearest(level, accents[i]!, 0, 3, true), null, `accent ${i}`),
    );
  } else assert.equal(read.accents, undefined, 'no pattern');
}

/** A storage holding `value` under `key` as JSON text, as whatever wrote it left it. */
const holding = (key: string, value: unknown) => fakeStorage({ [key]: JSON.stringify(value) });

const asRecord = (v: unknown): Record<string, unknown> | null =>
  v !== null && typeof v === 'object' && !Array.isArray(v) ? (v as Record<string, unknown>) : null;

test('a valid scene, scheme list, routine list, practice, favourites and current set read back as written', () => {
  const roundTrips: [
    string,
    fc.Arbitrary<any>,
    (s: ReturnType<typeof fakeStorage>, v: any) => void,
    (s: ReturnType<typeof fakeStorage>) => unknown,
  ][] = [
    ['scene', fc.array(validEntry, { maxLength: 14 }), storeScene, loadStoredScene],
    ['schemes', validSchemes, storeSchemes, loadSchemes],
    ['routines', validRoutines, storeRoutines, loadRoutines],
    ['practice', validPractice, storePractice, loadPractice],
    ['favourites', validPresets, storePresets, loadPresets],
    [
      'current set',
      fc
        .oneof(
          fc.record({ type: fc.constant('builtin'), id: fc.string() }),
          fc.record({ type: fc.constant('scheme'), name: fc.string() }),
        )
        .map((set) => ({ ...set })),
      (s, v: CurrentSet) => storeCurrentSet(s, v),
      loadCurrentSet,
    ],
  ];
  for (const [what, valid, write, read] of roundTrips) {
    fc.assert(
      fc.property(valid, (value) => {
        const storage = fakeStorage();
        write(storage, value);
        assert.deepEqual(read(storage), value, what);
      }),
    );
  }
});

test('any scene entry reads back with each field the nearest valid value, or none where it had no number', () => {
  fc.assert(
    fc.property(entryList, (list) => {
      const storage = holding(storeKeys.scene, list);
      // An element without a finite x and length is no ball.
      const balls = list
        .map(asRecord)
        .filter((e): e is Record<string, unknown> => e !== null && finite(e.x) && finite(e.length));
      const read = loadStoredScene(storage) ?? [];
      assert.equal(read.length, balls.length);
      const renumbered = balls.some((b) => (seqWritten(b) ?? 0) > MAX_SEQ);
      read.forEach((entry, i) => assertEntryNear(entry, balls[i]!, renumbered));
      if (renumbered) {
        // A seq past the bound renumbers them all 1, 2, ... in the order they had, ties in list order.
        balls
          .map((b, i) => ({ seq: seqWritten(b), i }))
          .filter((b) => b.seq !== undefined)
          .sort((a, b) => a.seq! - b.seq! || a.i - b.i)
          .forEach((b, k) => assert.equal(read[b.i]!.seq, k + 1, `seq of ball ${b.i} renumbered`));
      }
    }),
  );
});

test('any practice settings read back with each value the nearest valid one', () => {
  fc.assert(
    fc.property(practiceLike, (written) => {
      const storage = holding(storeKeys.practice, written);
      const read = loadPractice(storage);
      const r = read as unknown as Record<string, Record<string, unknown>>;
      assertField(r, written, 'countIn', [0, 2, true], 0);
      const trainer = asRecord(written.trainer) ?? {};
      const bars = trainer.unit !== 'seconds';
      assert.equal(read.trainer.unit, bars ? 'bars' : 'seconds');
      assertField(r.trainer!, trainer, 'step', [-20, 20, false], 5);
      assertField(r.trainer!, trainer, 'every', [1, bars ? 64 : 600, true], 4);
      assertField(r.trainer!, trainer, 'target', [1, 300, false], 120);
      // A trainer with no step or target to go by cannot be on.
      assert.equal(read.trainer.on, trainer.on === true && finite(trainer.step) && finite(trainer.target));
      const gap = asRecord(written.gap) ?? {};
      assert.equal(read.gap.on, gap.on === true);
      assertField(r.gap!, gap, 'play', [1, 16, true], 1);
      assertField(r.gap!, gap, 'mute', [0, 16, true], 1);
      assertField(r.gap!, gap, 'random', [0, 90, false], 0);
      assertField(r.timer!, asRecord(written.timer) ?? {}, 'minutes', [0, 180, true], 0);
    }),
  );
});

test('any routine reads back under its trimmed name, each part with its nearest valid length and tempo', () => {
  fc.assert(
    fc.property(fc.array(fc.oneof(routineLike, anyValue), { maxLength: 4 }), (list) => {
      const storage = holding(storeKeys.routines, list);
      const named = list
        .map(asRecord)
        .filter(
          (r): r is Record<string, unknown> =>
            r !== null && typeof r.name === 'string' && r.name.trim() !== '' && Array.isArray(r.parts),
        );
      const read = loadRoutines(storage);
      assert.equal(read.length, named.length);
      read.forEach((routine, i) => {
        const written = named[i]!;
        assert.equal(routine.name, (written.name as string).trim());
        assert.equal(routine.loop, written.loop === true);
        const parts = (written.parts as unknown[])
          .map(asRecord)
          .filter(
            (p): p is Record<string, unknown> =>
              p !== null && typeof p.scheme === 'string' && p.scheme.trim() !== '',
          );
        assert.equal(routine.parts.length, parts.length);
        routine.parts.forEach((part, k) => {
          const p = parts[k]!;
          assert.equal(part.scheme, (p.scheme as string).trim());
          assertField(part as unknown as Record<string, unknown>, p, 'tempo', [50, 150, true], 100);
          // Bars before minutes; neither a number leaves the part open.
          const [field, range] = finite(p.bars)
            ? (['bars', 999] as const)
            : finite(p.minutes)
              ? (['minutes', 600] as const)
              : [null, 0];
          assert.equal(part.length.kind, field ?? 'open');
          if (field) assertField(part.length as Record<string, unknown>, p, field, [1, range, true]);
        });
      });
    }),
  );
});

test('any scheme list reads back newest first, each with its favourites, balls, settings and practice in range', () => {
  fc.assert(
    fc.property(fc.array(fc.oneof(schemeLike, anyValue), { maxLength: 5 }), (list) => {
      const storage = holding(storeKeys.schemes, list);
      const read = loadSchemes(storage);
      for (let i = 1; i < read.length; i++)
        assert.ok(read[i - 1]!.savedAt >= read[i]!.savedAt, 'newest first');
      assert.equal(storeReaders.find((r) => r.key === storeKeys.schemes)!.check(read), null);
      const written = list
        .map(asRecord)
        .filter(
          (w): w is Record<string, unknown> =>
            w !== null && typeof w.name === 'string' && w.name.trim() !== '' && Array.isArray(w.presets),
        );
      assert.equal(read.length, written.length);
      // Each scheme read is one written under its trimmed name, with its balls, settings and
      // practice; equal times keep their order, so names alike may come in either.
      for (const scheme of read) {
        const from = written.filter(
          (w) => (w.name as string).trim() === scheme.name && holds(() => assertSchemeFrom(scheme, w)),
        );
        assert.ok(from.length > 0, `${JSON.stringify(scheme)} from none of ${JSON.stringify(written)}`);
      }
    }),
  );
});

function assertSchemeFrom(scheme: Scheme, written: Record<string, unknown>): void {
  assert.deepEqual(scheme.balls, loadedScene(written.balls), 'the balls read as a stored scene would');
  // Stored as JSON text, -0 comes back as 0.
  assert.equal(scheme.savedAt, finite(written.savedAt) ? written.savedAt + 0 : 0);
  const settings = asRecord(written.settings);
  if (settings) {
    assert.equal(scheme.settings?.musical, settings.musical === true);
    assertField(scheme.settings as unknown as Record<string, unknown>, settings, 'measure', [1, 12, true], 4);
    assert.equal(
      scheme.settings?.accent,
      ['ring', 'soft', 'off'].includes(settings.accent as string) ? settings.accent : 'soft',
    );
  } else assert.equal(scheme.settings, undefined);
  assert.equal(scheme.practice === undefined, asRecord(written.practice) === null, 'practice when written');
}

const holds = (check: () => void) => {
  try {
    check();
    return true;
  } catch {
    return false;
  }
};

/** The balls as they read back when stored as the scene on their own. */
function loadedScene(balls: unknown): StoredSceneEntry[] {
  const storage = fakeStorage();
  storeScene(storage, (Array.isArray(balls) ? balls : []) as StoredSceneEntry[]);
  return loadStoredScene(storage) ?? [];
}

test('a scheme saved under any name reads back once, under its trimmed name, with what was saved', () => {
  fc.assert(
    fc.property(
      validSchemes,
      fc.string(),
      validPresets,
      fc.array(validEntry, { maxLength: 4 }),
      fc.integer({ min: 10, max: 1e12 }),
      (stored, name, presets, balls, savedAt) => {
        const storage = fakeStorage({});
        storeSchemes(storage, stored);
        const list = saveScheme(storage, name, presets, balls, savedAt);
        assert.deepEqual(loadSchemes(storage), list);
        if (name.trim() === '') return;
        const mine = list.filter((scheme) => scheme.name === name.trim());
        assert.deepEqual(mine, [{ name: name.trim(), presets, balls, savedAt }]);
      },
    ),
  );
});

test('every setting reads back as written when valid, and as the nearest valid value otherwise', () => {
  const ranges: readonly [NumberSetting, number, number][] = [
    ['material', 0, 12],
    ['voicing', 0, 5],
    ['measure', 1, 12],
    ['soundOffset', -250, 250],
  ];
  const flags: readonly FlagSetting[] = ['materialsOpen', 'showTempo', 'haptics', 'paused', 'musical'];
  fc.assert(
    fc.property(fc.oneof(anyNumber, numberNear(-260, 260)), fc.boolean(), anyValue, (value, on, text) => {
      const storage = fakeStorage();
      for (const [setting, lo, hi] of ranges) {
        storeNumberSetting(storage, setting, value);
        const read = loadNumberSetting(storage, setting);
        if (finite(value)) assert.equal(notNearest(read, value, lo, hi, true), null, setting);
        else
          assert.ok(Number.isInteger(read) && read >= lo && read <= hi, `${setting} ${value} reads ${read}`);
      }
      for (const flag of flags) {
        storeFlag(storage, flag, on);
        assert.equal(loadFlag(storage, flag), on, flag);
      }
      storeAccent(storage, text as AccentStyle);
      const accent = loadAccent(storage);
      assert.equal(accent, ['ring', 'soft', 'off'].includes(text as string) ? text : 'soft');
      storeLanguage(storage, text as Language);
      const language = loadStoredLanguage(storage);
      if (text === 'en' || text === 'es') assert.equal(language, text);
      else assert.ok(language === 'en' || language === 'es', shown(language));
    }),
  );
});

test('a value a read gave is left as it is by reading it again', () => {
  fc.assert(
    fc.property(entryList, (value) => {
      const once = sanitizeEntries(value);
      assert.deepEqual(sanitizeEntries(once), once);
    }),
  );
  fc.assert(
    fc.property(fc.array(fc.oneof(schemeLike, anyValue), { maxLength: 5 }), (value) => {
      const once = sanitizeSchemes(value);
      assert.deepEqual(sanitizeSchemes(once), once);
    }),
  );
  // A routine read is kept in another shape than its record: stored again, it reads the same.
  fc.assert(
    fc.property(fc.array(fc.oneof(routineLike, anyValue), { maxLength: 4 }), (value) => {
      const once = loadRoutines(holding(storeKeys.routines, value));
      const storage = fakeStorage();
      storeRoutines(storage, once);
      assert.deepEqual(loadRoutines(storage), once);
    }),
  );
});
