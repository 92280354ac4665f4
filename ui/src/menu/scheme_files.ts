// Saving schemes to `.pendalo` files and opening them, from the Schemes tab or handed in from
// outside. Whatever the outcome, it is said in one line of the tab; a file that cannot be used
// stores nothing. An opened scheme is stored and played as Open plays a saved one, with the
// settings it came with. A file carries the own sounds its balls name, and opening one puts
// them on the player's shelf first.

import { uiText } from '../texts/localisation.ts';
import type { UiTextKey } from '../texts/ui_texts.ts';
import {
  readSchemeFile,
  schemeFileName,
  writeSchemeFile,
  type SchemeFileProblem,
} from '../store/scheme_file.ts';
import { importSchemeFile, type Imported } from '../store/scheme_import.ts';
import type { FileSound } from '../store/file_sounds.ts';
import { shelveFileSounds } from '../store/file_sounds_import.ts';
import type { StoredSceneEntry } from '../store/scene_entries.ts';
import type { Scheme } from '../store/schemes_store.ts';
import type { ArrivedFile, ReadError, SaveError } from './file_port.ts';
import { byId, type MenuSheet, type MenuTab } from './menu_state.ts';

const problemTexts: Record<SchemeFileProblem | ReadError, UiTextKey> = {
  tooLarge: 'fileTooLarge',
  notJson: 'fileNotJson',
  notPendalo: 'fileNotPendalo',
  newer: 'fileNewer',
  empty: 'fileEmpty',
  unreadable: 'fileUnreadable',
};

const saveErrorTexts: Record<SaveError, UiTextKey> = {
  full: 'fileDiskFull',
  denied: 'fileDenied',
  other: 'fileWriteFailed',
};

export function showFileStatus(sheet: MenuSheet, text: string): void {
  const status = byId(sheet, 'file-status');
  if (status) status.textContent = text;
}

/** What the sheet does after an import: shows a scheme on the stage, or lists a routine. */
export interface FileHooks {
  /** Plays a stored scheme as the tab's Open does. */
  playScheme(scheme: Scheme): void;
  /** Shows the sheet on a tab with fresh contents. */
  openOn(tab: MenuTab): void;
  /** Rebuilds the lists a new scheme or routine appears in. */
  refreshLists(): void;
}

/**
 * Takes a file that was opened or handed in. A file from outside that cannot be used opens the
 * sheet, so its message is seen; one opened from the sheet is answered where it was asked for.
 */
export async function takeFile(
  sheet: MenuSheet,
  file: ArrivedFile,
  hooks: FileHooks,
  fromOutside: boolean,
): Promise<Imported | null> {
  const reading = 'text' in file ? readSchemeFile(file.text) : ({ ok: false, problem: file.error } as const);
  if (!reading.ok) {
    // Said on the console too, with the file's path, for whoever looks into why.
    console.warn(`scheme file not opened: ${file.name}: ${reading.problem}`);
    if (fromOutside) hooks.openOn('schemes');
    showFileStatus(sheet, uiText(problemTexts[reading.problem]));
    return null;
  }
  const shelved = await shelveFileSounds(
    sheet.ownSounds,
    reading.content,
    reading.sounds,
    uiText('ownSoundDefault'),
  );
  const imported = importSchemeFile(sheet.storage, shelved.content, {
    presets: sheet.controls.getPresets(),
    schemeWord: uiText('schemeDefault'),
    routineWord: uiText('routineDefault'),
    now: Date.now(),
  });
  hooks.refreshLists();
  if (imported.kind === 'scheme') hooks.playScheme(imported.scheme);
  else hooks.openOn('schemes');
  const name = imported.kind === 'scheme' ? imported.scheme.name : imported.routine.name;
  const leftOut = shelved.leftOut ? ` ${uiText('fileSoundsLeftOut')}` : '';
  showFileStatus(sheet, `${uiText('fileOpened')} ${name}${leftOut}`);
  return imported;
}

export async function openSchemeFile(sheet: MenuSheet, hooks: FileHooks): Promise<void> {
  const file = await sheet.files.open();
  if (file) await takeFile(sheet, file, hooks, false);
}

/** Saves a file through the page's port and says how it went; a cancelled dialog says nothing. */
export async function saveTextToFile(sheet: MenuSheet, name: string, text: string): Promise<void> {
  const outcome = await sheet.files.save(schemeFileName(name), text);
  if (outcome.ok) showFileStatus(sheet, `${uiText('fileSaved')} ${outcome.name}`);
  else if (!outcome.cancelled) showFileStatus(sheet, uiText(saveErrorTexts[outcome.error]));
}

/** The shelf's sounds the balls name, to carry in their file; a sound not on the shelf is not. */
export function soundsNamed(sheet: MenuSheet, balls: readonly StoredSceneEntry[]): FileSound[] {
  const shelf = sheet.ownSounds;
  if (!shelf) return [];
  const ids = new Set(balls.map((ball) => ball.sound));
  return shelf.list().flatMap(({ id, name }) => {
    const recording = ids.has(id) ? shelf.recording(id) : null;
    return recording ? [{ id, name, recording }] : [];
  });
}

/** The file text of a saved scheme, with the own sounds its balls name. */
export function schemeFileText(sheet: MenuSheet, scheme: Scheme): string {
  const fileScheme = {
    name: scheme.name,
    scene: scheme.balls,
    settings: scheme.settings ?? null,
    practice: scheme.practice ?? null,
  };
  return writeSchemeFile(fileScheme, soundsNamed(sheet, scheme.balls));
}
