// A file's own sounds put on the player's shelf before its schemes are stored, so the balls name
// the sounds as this machine knows them. The shelf decides as when a sound is added by hand: the
// same audio already there is that sound, a name in use becomes "NAME (2)", and a full shelf
// takes nothing. A ball whose sound was not taken keeps its built-in `material`, which plays.

import type { FileSound } from './file_sounds.ts';
import type { OwnSoundShelf } from './own_sound_shelf.ts';
import type { StoredSceneEntry } from './scene_entries.ts';
import type { FileScheme, SchemeFileContent } from './scheme_file.ts';

export interface ShelvedFileSounds {
  /** The content with each ball naming its sound by this machine's id, or by none. */
  readonly content: SchemeFileContent;
  /** Some sound a ball names did not fit on the shelf or was not kept: the player is told. */
  readonly leftOut: boolean;
}

function schemesOf(content: SchemeFileContent): FileScheme[] {
  return content.kind === 'scheme' ? [content.scheme] : content.routine.parts.map((p) => p.scheme);
}

function renamed(scheme: FileScheme, ids: ReadonlyMap<string, string | null>): FileScheme {
  const scene = scheme.scene.map((entry): StoredSceneEntry => {
    if (entry.sound === undefined || !ids.has(entry.sound)) return entry;
    const { sound, ...rest } = entry;
    const here = ids.get(sound);
    return here ? { ...rest, sound: here } : rest;
  });
  return { ...scheme, scene };
}

/**
 * Shelves the carried sounds the content's balls name (one nobody names is not worth a slot)
 * and gives the content back naming them as shelved. A sound the file names but does not carry
 * (or carries damaged) is left as named: this page plays it if it holds it, else the material.
 */
export async function shelveFileSounds(
  shelf: Pick<OwnSoundShelf, 'add'> | null,
  content: SchemeFileContent,
  sounds: readonly FileSound[],
  fallbackName: string,
): Promise<ShelvedFileSounds> {
  const named = new Set(schemesOf(content).flatMap((s) => s.scene.map((e) => e.sound)));
  const ids = new Map<string, string | null>();
  for (const sound of sounds) {
    if (!named.has(sound.id)) continue;
    const shelved = shelf ? await shelf.add(sound.recording, sound.name || fallbackName) : null;
    ids.set(sound.id, shelved?.ok ? shelved.value.id : null);
  }
  const leftOut = [...ids.values()].includes(null);
  if (content.kind === 'scheme')
    return { content: { kind: 'scheme', scheme: renamed(content.scheme, ids) }, leftOut };
  const parts = content.routine.parts.map((part) => ({ ...part, scheme: renamed(part.scheme, ids) }));
  return { content: { kind: 'routine', routine: { ...content.routine, parts } }, leftOut };
}
