// Every read of the store with its default and the range its values must keep, so failure and
// hostile-input tests can walk every key from one table.

import { loadCurrentSet } from '../../src/store/current_set.ts';
import { defaultPresets, loadPresets } from '../../src/store/presets_store.ts';
import { loadStoredScene } from '../../src/store/scene_store.ts';
import type { StoredSceneEntry } from '../../src/store/scene_entries.ts';
import { loadSchemes, type Scheme } from '../../src/store/schemes_store.ts';
import { loadRoutines, type Routine } from '../../src/store/routines_store.ts';
import { loadAccent, loadFlag, loadNumberSetting } from '../../src/store/settings_store.ts';
import { loadStoredLanguage } from '../../src/store/language_store.ts';
import { loadPractice, practiceOff } from '../../src/store/practice_store.ts';
import { storeKeys } from '../../src/store/store_keys.ts';
import { loadJournal, loadOpenSession } from '../../src/store/journal_store.ts';
import { readRoundTrip } from '../../src/store/round_trip_store.ts';
import type { JournalSession } from '../../src/journal/journal_session.ts';
import { loadTakes } from '../../src/store/takes_store.ts';
import type { MaybeStorage } from '../../src/store/storage_access.ts';

export interface StoreReader {
  readonly key: string;
  readonly read: (storage: MaybeStorage) => unknown;
  readonly fallback: unknown;
  /** Why the value is out of range, or null when it is fine. */
  readonly check: (value: unknown) => string | null;
}

const isInt = (v: unknown, lo: number, hi: number) =>
  typeof v === 'number' && Number.isInteger(v) && v >= lo && v <= hi;
const within = (v: unknown, lo: number, hi: number) => typeof v === 'number' && v >= lo && v <= hi;

export function checkPresets(value: unknown): string | null {
  if (!Array.isArray(value)) return 'presets not a list';
  for (let i = 0; i < value.length; i++) {
    if (!isInt(value[i], 1, 300)) return `preset ${String(value[i])} out of range`;
    if (i > 0 && value[i] < value[i - 1]) return 'presets not ascending';
  }
  return null;
}

const entryOrder = [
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
  'tone',
  'subdivision',
  'accents',
];

export function checkEntry(entry: StoredSceneEntry): string | null {
  const keys = Object.keys(entry);
  const expected = entryOrder.filter((k) => keys.includes(k));
  if (keys.join() !== expected.join()) return `fields ${keys.join()} not in order or unknown`;
  const bad = (field: string) =>
    `${field} ${String((entry as unknown as Record<string, unknown>)[field])} out of range`;
  if (!within(entry.x, 0, 1)) return bad('x');
  if (!within(entry.length, 0.02, 0.9)) return bad('length');
  if (!isInt(entry.material, 0, Infinity)) return bad('material');
  if ('note' in entry && !isInt(entry.note, 0, Infinity)) return bad('note');
  if ('offset' in entry && !within(entry.offset, 0, 0.99)) return bad('offset');
  if ('voicing' in entry && !isInt(entry.voicing, 0, Infinity)) return bad('voicing');
  if ('bpm' in entry && !within(entry.bpm, 1, 300)) return bad('bpm');
  if ('angle' in entry && !within(entry.angle, -Math.PI / 2, Math.PI / 2)) return bad('angle');
  if ('playing' in entry && entry.playing !== true) return bad('playing');
  if ('seq' in entry && !isInt(entry.seq, 0, Infinity)) return bad('seq');
  if ('tone' in entry && !isInt(entry.tone, 0, Infinity)) return bad('tone');
  if ('subdivision' in entry && !isInt(entry.subdivision, 1, 8)) return bad('subdivision');
  if ('accents' in entry) {
    const { accents } = entry;
    if (!Array.isArray(accents) || accents.length < 1 || accents.length > 12) return bad('accents');
    if (!accents.every((level) => isInt(level, 0, 3))) return bad('accents');
  }
  return null;
}

export function checkEntries(value: unknown): string | null {
  if (!Array.isArray(value)) return 'entries not a list';
  for (const entry of value) {
    const fault = checkEntry(entry as StoredSceneEntry);
    if (fault) return fault;
  }
  return null;
}

export function checkSchemes(value: unknown): string | null {
  if (!Array.isArray(value)) return 'schemes not a list';
  let previous = Infinity;
  for (const scheme of value as Scheme[]) {
    const fields = Object.keys(scheme).join();
    if (!/^name,presets,balls,savedAt(,settings)?(,practice)?$/.test(fields)) return 'scheme fields';
    if (scheme.settings) {
      const { musical, measure, accent } = scheme.settings;
      if (
        typeof musical !== 'boolean' ||
        !isInt(measure, 1, 12) ||
        !['ring', 'soft', 'off'].includes(accent)
      ) {
        return `scheme settings ${JSON.stringify(scheme.settings)}`;
      }
    }
    if (scheme.practice && checkPractice(scheme.practice)) return checkPractice(scheme.practice);
    if (typeof scheme.name !== 'string' || scheme.name === '' || scheme.name !== scheme.name.trim()) {
      return `scheme name ${JSON.stringify(scheme.name)}`;
    }
    const fault = checkPresets(scheme.presets) ?? checkEntries(scheme.balls);
    if (fault) return fault;
    if (!Number.isFinite(scheme.savedAt)) return 'savedAt not finite';
    if (scheme.savedAt > previous) return 'schemes not newest first';
    previous = scheme.savedAt;
  }
  return null;
}

/** The practice settings: every part present, in order, each value in its range. */
export function checkPractice(value: unknown): string | null {
  const p = value as Record<string, Record<string, unknown>> & { countIn: unknown };
  const fields = (v: object) => Object.keys(v).join();
  if (fields(p) !== 'countIn,trainer,gap,timer') return `practice fields ${fields(p)}`;
  if (!isInt(p.countIn, 0, 2)) return `countIn ${String(p.countIn)}`;
  const { trainer, gap, timer } = p;
  if (fields(trainer!) !== 'on,step,every,unit,target') return 'trainer fields';
  if (typeof trainer!.on !== 'boolean' || !within(trainer!.step, -20, 20)) return 'trainer on/step';
  if (!isInt(trainer!.every, 1, trainer!.unit === 'bars' ? 64 : 600))
    return `every ${String(trainer!.every)}`;
  if (trainer!.unit !== 'bars' && trainer!.unit !== 'seconds') return 'unit';
  if (!within(trainer!.target, 1, 300)) return 'target';
  if (fields(gap!) !== 'on,play,mute,random' || typeof gap!.on !== 'boolean') return 'gap fields';
  if (!isInt(gap!.play, 1, 16) || !isInt(gap!.mute, 0, 16) || !within(gap!.random, 0, 90))
    return 'gap values';
  if (fields(timer!) !== 'minutes' || !isInt(timer!.minutes, 0, 180)) return 'timer';
  return null;
}

export function checkRoutines(value: unknown): string | null {
  if (!Array.isArray(value)) return 'routines not a list';
  for (const routine of value as Routine[]) {
    if (Object.keys(routine).join() !== 'name,parts,loop') return 'routine fields';
    if (routine.name === '' || routine.name !== routine.name.trim()) return 'routine name';
    if (typeof routine.loop !== 'boolean') return 'routine loop';
    for (const part of routine.parts) {
      if (typeof part.scheme !== 'string' || part.scheme === '') return 'part scheme';
      if (!isInt(part.tempo, 50, 150)) return `part tempo ${part.tempo}`;
      const { length } = part;
      const ok =
        length.kind === 'open' ||
        (length.kind === 'bars' && isInt(length.bars, 1, 999)) ||
        (length.kind === 'minutes' && isInt(length.minutes, 1, 600));
      if (!ok) return `part length ${JSON.stringify(length)}`;
    }
  }
  return null;
}

/** A practice session: its times in order, whole seconds played, one to four pieces with their
 *  tempos in range. */
export function checkSession(value: unknown): string | null {
  const s = value as JournalSession;
  if (Object.keys(s).join() !== 'start,end,played,pieces,takes') return 'session fields';
  if (!Number.isInteger(s.start) || !Number.isInteger(s.end) || s.end < s.start) return 'session times';
  if (!isInt(s.played, 0, Math.ceil((s.end - s.start) / 1000))) return `played ${s.played}`;
  if (s.pieces.length < 1 || s.pieces.length > 4) return 'pieces';
  for (const p of s.pieces) {
    if (!within(p.startTempo, 1, 300) || !within(p.topTempo, p.startTempo, 300)) return 'piece tempos';
    if (typeof p.name !== 'string' || p.name.length > 40 || p.parts.length > 12) return 'piece names';
  }
  return null;
}

export function checkJournal(value: unknown): string | null {
  if (!Array.isArray(value)) return 'journal not a list';
  let previous = -Infinity;
  for (const session of value as JournalSession[]) {
    const fault = checkSession(session);
    if (fault) return fault;
    if (session.start < previous) return 'journal not oldest first';
    previous = session.start;
  }
  return null;
}

/** The takes heard: a list of records whose counts are whole and whose offsets are finite. */
export function checkTakes(value: unknown): string | null {
  if (!Array.isArray(value)) return 'takes not a list';
  if (value.length > 100) return 'more than 100 takes';
  const counts = ['beats', 'missed', 'extra'];
  const offsets = ['meanMs', 'spreadMs', 'medianAbsMs', 'driftMsPerMin'];
  for (const take of value as Record<string, unknown>[]) {
    if (!isInt(take.at, 0, Infinity)) return `take at ${String(take.at)}`;
    for (const c of counts) if (!isInt(take[c], 0, 1e7)) return `take ${c} ${String(take[c])}`;
    for (const o of offsets) if (!within(take[o], -60_000, 60_000)) return `take ${o} ${String(take[o])}`;
    if (!Array.isArray(take.balls) || take.balls.length > 12) return 'take balls';
    if (!Array.isArray(take.positions) || take.positions.length > 12) return 'take positions';
  }
  return null;
}

const oneOf = (allowed: readonly unknown[]) => (value: unknown) =>
  allowed.includes(value) ? null : `${String(value)} not one of ${allowed.join()}`;
const intIn = (lo: number, hi: number) => (value: unknown) =>
  isInt(value, lo, hi) ? null : `${String(value)} not an integer in ${lo}..${hi}`;

export const storeReaders: readonly StoreReader[] = [
  { key: storeKeys.presets, read: loadPresets, fallback: [...defaultPresets], check: checkPresets },
  { key: storeKeys.schemes, read: loadSchemes, fallback: [], check: checkSchemes },
  { key: storeKeys.routines, read: loadRoutines, fallback: [], check: checkRoutines },
  { key: storeKeys.journal, read: loadJournal, fallback: [], check: checkJournal },
  { key: storeKeys.takes, read: loadTakes, fallback: [], check: checkTakes },
  {
    key: storeKeys.journalOpen,
    read: loadOpenSession,
    fallback: null,
    check: (value) => (value === null ? null : checkSession(value)),
  },
  {
    key: storeKeys.scene,
    read: loadStoredScene,
    fallback: null,
    check: (value) => (value === null ? null : checkEntries(value)),
  },
  { key: storeKeys.language, read: loadStoredLanguage, fallback: 'en', check: oneOf(['en', 'es']) },
  {
    key: storeKeys.materialsOpen,
    read: (s) => loadFlag(s, 'materialsOpen'),
    fallback: true,
    check: oneOf([true, false]),
  },
  {
    key: storeKeys.material,
    read: (s) => loadNumberSetting(s, 'material'),
    fallback: 1,
    check: intIn(0, 12),
  },
  {
    key: storeKeys.showTempo,
    read: (s) => loadFlag(s, 'showTempo'),
    fallback: false,
    check: oneOf([true, false]),
  },
  {
    key: storeKeys.haptics,
    read: (s) => loadFlag(s, 'haptics'),
    fallback: true,
    check: oneOf([true, false]),
  },
  { key: storeKeys.voicing, read: (s) => loadNumberSetting(s, 'voicing'), fallback: 0, check: intIn(0, 5) },
  { key: storeKeys.paused, read: (s) => loadFlag(s, 'paused'), fallback: false, check: oneOf([true, false]) },
  {
    key: storeKeys.currentSet,
    read: loadCurrentSet,
    fallback: null,
    check: (value) => {
      if (value === null) return null;
      const keys = Object.keys(value as object).join();
      const set = value as { type: string; id?: unknown; name?: unknown };
      if (set.type === 'builtin' && keys === 'type,id' && typeof set.id === 'string') return null;
      if (set.type === 'scheme' && keys === 'type,name' && typeof set.name === 'string') return null;
      return `current set ${JSON.stringify(value)}`;
    },
  },
  {
    key: storeKeys.musical,
    read: (s) => loadFlag(s, 'musical'),
    fallback: false,
    check: oneOf([true, false]),
  },
  { key: storeKeys.measure, read: (s) => loadNumberSetting(s, 'measure'), fallback: 4, check: intIn(1, 12) },
  { key: storeKeys.accent, read: loadAccent, fallback: 'soft', check: oneOf(['ring', 'soft', 'off']) },
  {
    key: storeKeys.soundOffset,
    read: (s) => loadNumberSetting(s, 'soundOffset'),
    fallback: 0,
    check: intIn(-250, 250),
  },
  { key: storeKeys.practice, read: loadPractice, fallback: practiceOff(), check: checkPractice },
  {
    key: storeKeys.roundTrip,
    read: readRoundTrip,
    fallback: null,
    check: (value) => {
      if (value === null) return null;
      const trip = value as { ms: unknown; spreadMs: unknown; takes: unknown };
      if (Object.keys(value as object).join() !== 'ms,spreadMs,takes') return 'round trip fields';
      if (!within(trip.ms, 0, 1000) || !within(trip.spreadMs, 0, 1000)) return 'round trip out of range';
      return isInt(trip.takes, 1, 100) ? null : 'round trip takes out of range';
    },
  },
];
