// Test page: the strikes an export puts in its file, read from the store as the menu's Export…
// reads it (the scheme or routine as Open and Play play it, over the settings in use), as the
// track's renderer takes them; and the notes the live engine struck, by the same recipe.

import { initCore } from '../../../src/core/index.ts';
import { sizeTrack } from '../../../src/export/export_plan.ts';
import { sceneSource, type ExportLength, type ExportSource } from '../../../src/export/export_request.ts';
import { defaultLayout } from '../../../src/export/played_track.ts';
import { TrackStrikes } from '../../../src/export/track_strikes.ts';
import { playableRoutine, schemeToPlay } from '../../../src/menu/scheme_play.ts';
import { strikeNotes, type BeatNotes } from '../../../src/sound/index.ts';
import type { AccentStyle, SoundTone } from '../../../src/sound/sound_types.ts';
import { loadPractice } from '../../../src/store/practice_store.ts';
import { loadRoutines } from '../../../src/store/routines_store.ts';
import { loadSchemes } from '../../../src/store/schemes_store.ts';
import { loadAccent, loadFlag, loadNumberSetting } from '../../../src/store/settings_store.ts';
import type { StorageLike } from '../../../src/store/storage_access.ts';

function storageOf(values: Record<string, string>): StorageLike {
  const map = new Map(Object.entries(values));
  return {
    getItem: (key) => map.get(key) ?? null,
    setItem: (key, value) => void map.set(key, value),
    removeItem: (key) => void map.delete(key),
  };
}

function sourceOf(values: Record<string, string>, kind: 'scheme' | 'routine', name: string): ExportSource {
  const storage = storageOf(values);
  const settings = {
    musical: loadFlag(storage, 'musical'),
    measure: loadNumberSetting(storage, 'measure'),
    accent: loadAccent(storage),
    practice: loadPractice(storage),
  };
  if (kind === 'scheme') {
    const scheme = loadSchemes(storage).find((s) => s.name === name)!;
    return sceneSource(schemeToPlay(scheme), settings, name);
  }
  const routine = loadRoutines(storage).find((r) => r.name === name)!;
  return { kind: 'routine', routine: playableRoutine(storage, routine), settings };
}

async function fileStrikes(
  values: Record<string, string>,
  kind: 'scheme' | 'routine',
  name: string,
  length: ExportLength | null,
  rate: number,
  seed: number,
) {
  await initCore();
  const sized = sizeTrack(sourceOf(values, kind, name), length, defaultLayout(), seed);
  if (!sized.ok) throw new Error(sized.message);
  const frames = Math.round(sized.value.seconds * rate);
  const strikes = new TrackStrikes(sized.value.source, rate, frames, defaultLayout(), seed);
  const taken = strikes.take(frames);
  strikes.close();
  return { seconds: sized.value.seconds, strikes: taken };
}

/** The notes of strikes the live engine handed out. */
function notesOf(
  struck: { tone: SoundTone; mark: number; accent: AccentStyle; ring: number }[],
): BeatNotes[] {
  return struck.map((s) => strikeNotes(s.tone, s.mark, s.accent, s.ring));
}

const page = { fileStrikes, notesOf };
export type FileStrikesPage = typeof page;
(window as any).__fileStrikes = page;
