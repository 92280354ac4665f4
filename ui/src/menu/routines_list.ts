// The stored routines under the Schemes tab, each with its parts counted (and those whose scheme
// is gone), played or stopped, edited, saved to a file with every scheme it plays, or removed. A
// part whose scheme is gone is left out of the file, as playing skips it.

import { uiText } from '../texts/localisation.ts';
import { deleteRoutine, loadRoutines, type Routine } from '../store/routines_store.ts';
import { writeRoutineFile, type FilePart } from '../store/scheme_file.ts';
import { loadSchemes } from '../store/schemes_store.ts';
import { button, card, cardActions } from './menu_dom.ts';
import { byId, closeMenu, type MenuSheet } from './menu_state.ts';
import { editRoutine } from './routine_editor.ts';
import { renderExportBox } from './export_dialog.ts';
import { playableRoutine } from './scheme_play.ts';
import { saveTextToFile, showFileStatus, soundsNamed } from './scheme_files.ts';

/** The file text of a routine with the schemes it plays, as they are stored now, and their sounds. */
export function routineFileText(sheet: MenuSheet, routine: Routine): string {
  const schemes = new Map(loadSchemes(sheet.storage).map((scheme) => [scheme.name, scheme]));
  const parts: FilePart[] = [];
  for (const part of routine.parts) {
    const scheme = schemes.get(part.scheme);
    if (!scheme) continue;
    const fileScheme = {
      name: scheme.name,
      scene: scheme.balls,
      settings: scheme.settings ?? null,
      practice: scheme.practice ?? null,
    };
    parts.push({ scheme: fileScheme, length: part.length, tempo: part.tempo });
  }
  const balls = parts.flatMap((part) => part.scheme.scene);
  return writeRoutineFile({ name: routine.name, parts, loop: routine.loop }, soundsNamed(sheet, balls));
}

function playButton(sheet: MenuSheet, routine: Routine): HTMLButtonElement {
  const { doc, controls } = sheet;
  if (controls.getRoutinePlaying() === routine.name) {
    const stop = button(doc, 'open routine-stop', uiText('routineStop'), () => {
      controls.onStopRoutine();
      renderRoutinesList(sheet);
      // The focus stays on the card, now on its Play button.
      const cards = byId(sheet, 'routine-grid')?.querySelectorAll<HTMLElement>('.card') ?? [];
      const again = [...cards].find((el) => el.dataset.routine === routine.name);
      again?.querySelector<HTMLElement>('.routine-play')?.focus();
    });
    stop.setAttribute('aria-label', uiText('labelStopRoutine'));
    return stop;
  }
  const play = button(doc, 'open routine-play', uiText('routinePlay'), () => {
    if (controls.onPlayRoutine(playableRoutine(sheet.storage, routine))) closeMenu(sheet);
    else showFileStatus(sheet, uiText('routineNothing'));
  });
  play.setAttribute('aria-label', uiText('labelPlayRoutine'));
  return play;
}

function routineMeta(sheet: MenuSheet, routine: Routine): string {
  const names = new Set(loadSchemes(sheet.storage).map((scheme) => scheme.name));
  const missing = routine.parts.filter((part) => !names.has(part.scheme)).length;
  const n = routine.parts.length;
  const count = `${n} ${uiText(n === 1 ? 'onePart' : 'parts')}`;
  return missing === 0 ? count : `${count} · ${missing} ${uiText('partMissing')}`;
}

function routineCard(sheet: MenuSheet, routine: Routine): HTMLElement {
  const { doc } = sheet;
  const el = card(doc, routine.name, routineMeta(sheet, routine));
  el.dataset.routine = routine.name;
  const edit = button(doc, 'routine-edit', uiText('routineEdit'), () =>
    editRoutine(sheet, routine, () => renderRoutinesList(sheet)),
  );
  edit.setAttribute('aria-label', uiText('labelEditRoutine'));
  const file = button(doc, 'file', uiText('fileSave'), () => {
    void saveTextToFile(sheet, routine.name, routineFileText(sheet, routine));
  });
  file.setAttribute('aria-label', uiText('labelSaveRoutineFile'));
  const remove = button(doc, 'remove', '\u00D7', () => {
    deleteRoutine(sheet.storage, routine.name);
    renderRoutinesList(sheet);
  });
  remove.setAttribute('aria-label', uiText('labelRemoveRoutine'));
  el.append(cardActions(doc, playButton(sheet, routine), edit, file, remove));
  return el;
}

/** Wires the New routine button; the list itself is drawn with the Schemes tab. */
export function wireRoutines(sheet: MenuSheet): void {
  byId(sheet, 'routine-new')?.addEventListener('click', () =>
    editRoutine(sheet, null, () => renderRoutinesList(sheet)),
  );
}

export function renderRoutinesList(sheet: MenuSheet): void {
  const grid = byId(sheet, 'routine-grid');
  if (!grid) return;
  const routines = loadRoutines(sheet.storage);
  const hint = byId(sheet, 'routines-hint');
  if (hint) hint.hidden = routines.length === 0;
  grid.replaceChildren(...routines.map((routine) => routineCard(sheet, routine)));
  // The Export… box offers what the Schemes tab lists (this runs after every change to either).
  renderExportBox(sheet);
}
