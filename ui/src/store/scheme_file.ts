// The `.pendalo` file: one scheme, or a routine with every scheme it plays, as UTF-8 JSON. A
// file comes from anywhere (another machine, another build, a hand edit), so reading it never
// throws: it gives the checked content or the one reason it cannot be used, and a caller that
// gets a reason stores nothing. Fields this build does not know are ignored; entries are
// checked by the same reader as the stored scene, so they come out as a stored scene would.
// The own sounds its balls name travel in an optional top-level `sounds` list (file_sounds.ts),
// written only when there are any, which older builds ignore as any unknown field.

import { type PracticeValue, practiceFromValue } from './practice_value.ts';
import { type PartTiming, partTimingFields, partTimingFromRecord } from './routine_parts.ts';
import { FILE_SOUNDS_MAX_BYTES, fileSoundsField, readFileSounds, type FileSound } from './file_sounds.ts';
import { type StoredSceneEntry, sanitizeEntries } from './scene_entries.ts';
import { type SchemeSettings, schemeSettingsFromValue } from './scheme_settings.ts';
import { isFiniteNumber, isRecord, parseJson } from './storage_access.ts';

/** The format this build writes and the newest it reads. */
export const SCHEME_FILE_VERSION = 1;
/** Larger files are refused before they are parsed: a megabyte of balls and routines, and room
 *  for twelve of the longest own sounds. The host reads files up to the same size. */
export const SCHEME_FILE_MAX_BYTES = 1024 * 1024 + FILE_SOUNDS_MAX_BYTES;
export const SCHEME_FILE_EXTENSION = '.pendalo';
export const SCHEME_FILE_TYPE = 'application/x-pendalo';

export interface FileScheme {
  /** Trimmed; empty when the file gave none (the importer names it). */
  name: string;
  scene: StoredSceneEntry[];
  settings: SchemeSettings | null;
  practice: PracticeValue | null;
}

export interface FilePart extends PartTiming {
  scheme: FileScheme;
}

export interface FileRoutine {
  name: string;
  parts: FilePart[];
  loop: boolean;
}

export type SchemeFileContent =
  | { readonly kind: 'scheme'; readonly scheme: FileScheme }
  | { readonly kind: 'routine'; readonly routine: FileRoutine };

/** Why a file cannot be used; each has its own message in the page. */
export type SchemeFileProblem = 'tooLarge' | 'notJson' | 'notPendalo' | 'newer' | 'empty';

export type SchemeFileReading =
  | { readonly ok: true; readonly content: SchemeFileContent; readonly sounds: FileSound[] }
  | { readonly ok: false; readonly problem: SchemeFileProblem };

function utf8Bytes(text: string): number {
  return new TextEncoder().encode(text).length;
}

function nameFrom(value: unknown): string {
  return typeof value === 'string' ? value.trim() : '';
}

/**
 * A scheme of the file, or null when it has no scene to play: `scene` must be a list, and a
 * list whose every element was unusable holds nothing (an empty list is an empty stage).
 */
function schemeFromValue(value: unknown): FileScheme | null {
  if (!isRecord(value) || !Array.isArray(value.scene)) return null;
  const scene = sanitizeEntries(value.scene);
  if (scene.length === 0 && value.scene.length > 0) return null;
  return {
    name: nameFrom(value.name),
    scene,
    settings: schemeSettingsFromValue(value.settings),
    practice: practiceFromValue(value.practice),
  };
}

function partFromValue(value: unknown): FilePart | null {
  if (!isRecord(value)) return null;
  const scheme = schemeFromValue(value.scheme);
  return scheme ? { scheme, ...partTimingFromRecord(value) } : null;
}

/** A routine of the file, or null when none of its parts can be played. */
function routineFromValue(value: unknown): FileRoutine | null {
  if (!isRecord(value) || !Array.isArray(value.parts)) return null;
  const parts = value.parts.map(partFromValue).filter((part): part is FilePart => part !== null);
  if (parts.length === 0) return null;
  return { name: nameFrom(value.name), parts, loop: value.loop === true };
}

/** Reads a file's text: its checked content, or why it cannot be used. */
export function readSchemeFile(text: string): SchemeFileReading {
  // Counting characters first keeps a huge text from being encoded only to be refused.
  if (text.length > SCHEME_FILE_MAX_BYTES || utf8Bytes(text) > SCHEME_FILE_MAX_BYTES) {
    return { ok: false, problem: 'tooLarge' };
  }
  const parsed = parseJson(text.charCodeAt(0) === 0xfeff ? text.slice(1) : text);
  if (!parsed) return { ok: false, problem: 'notJson' };
  const file = parsed.value;
  if (!isRecord(file) || !isFiniteNumber(file.pendalo) || file.pendalo < 1) {
    return { ok: false, problem: 'notPendalo' };
  }
  if (file.pendalo > SCHEME_FILE_VERSION) return { ok: false, problem: 'newer' };
  const content = contentFromFile(file);
  return content
    ? { ok: true, content, sounds: readFileSounds(file.sounds) }
    : { ok: false, problem: 'empty' };
}

function contentFromFile(file: Record<string, unknown>): SchemeFileContent | null {
  if ('routine' in file) {
    const routine = routineFromValue(file.routine);
    return routine ? { kind: 'routine', routine } : null;
  }
  const scheme = schemeFromValue(file);
  return scheme ? { kind: 'scheme', scheme } : null;
}

/** The file's own text of a body: its version first, the sounds last and only when any. */
function fileText(body: Record<string, unknown>, sounds: readonly FileSound[]): string {
  const file: Record<string, unknown> = { pendalo: SCHEME_FILE_VERSION, ...body };
  if (sounds.length > 0) file.sounds = fileSoundsField(sounds);
  return `${JSON.stringify(file)}\n`;
}

/** A scheme's fields in the order the file holds them; settings and practice only when known. */
function schemeFields(scheme: FileScheme): Record<string, unknown> {
  const fields: Record<string, unknown> = { name: scheme.name, scene: scheme.scene };
  if (scheme.settings) fields.settings = scheme.settings;
  if (scheme.practice) fields.practice = scheme.practice;
  return fields;
}

/** The file text of one scheme, with the own sounds its balls name: compact JSON ending in a newline. */
export function writeSchemeFile(scheme: FileScheme, sounds: readonly FileSound[] = []): string {
  return fileText(schemeFields(scheme), sounds);
}

/** The file text of a routine with every scheme its parts play. */
export function writeRoutineFile(routine: FileRoutine, sounds: readonly FileSound[] = []): string {
  const parts = routine.parts.map((part) => ({
    scheme: schemeFields(part.scheme),
    ...partTimingFields(part),
  }));
  return fileText({ routine: { name: routine.name, parts, loop: routine.loop } }, sounds);
}

/** A file name for a scheme or routine name: characters no desktop allows in a name become "_". */
export function schemeFileName(name: string): string {
  const safe = name.replace(/[\u0000-\u001f\u007f/\\:*?"<>|]/g, '_').trim();
  return `${safe === '' || /^\.+$/.test(safe) ? 'pendalo' : safe}${SCHEME_FILE_EXTENSION}`;
}
