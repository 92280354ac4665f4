// The stored routines under the Schemes tab, each with its parts counted, saved to a file with
// every scheme it plays, or removed. A part whose scheme is gone is left out of the file, as
// playing skips it.

import { uiText } from '../texts/localisation.ts';
import { deleteRoutine, loadRoutines, type Routine } from '../store/routines_store.ts';
import { writeRoutineFile, type FilePart } from '../store/scheme_file.ts';
import { loadSchemes } from '../store/schemes_store.ts';
import { button, card, cardActions } from './menu_dom.ts';
import { byId, type MenuSheet } from './menu_state.ts';
import { saveTextToFile } from './scheme_files.ts';

/** The file text of a routine with the schemes it plays, as they are stored now. */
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
  return writeRoutineFile({ name: routine.name, parts, loop: routine.loop });
}

function routineCard(sheet: MenuSheet, routine: Routine): HTMLElement {
  const { doc } = sheet;
  const el = card(doc, routine.name, `${routine.parts.length} ${uiText('parts')}`);
  const file = button(doc, 'file', uiText('fileSave'), () => {
    void saveTextToFile(sheet, routine.name, routineFileText(sheet, routine));
  });
  file.setAttribute('aria-label', uiText('labelSaveRoutineFile'));
  const remove = button(doc, 'remove', '\u00D7', () => {
    deleteRoutine(sheet.storage, routine.name);
    renderRoutinesList(sheet);
  });
  remove.setAttribute('aria-label', uiText('labelRemoveRoutine'));
  el.append(cardActions(doc, file, remove));
  return el;
}

export function renderRoutinesList(sheet: MenuSheet): void {
  const grid = byId(sheet, 'routine-grid');
  if (!grid) return;
  const routines = loadRoutines(sheet.storage);
  const hint = byId(sheet, 'routines-hint');
  if (hint) hint.hidden = routines.length === 0;
  grid.replaceChildren(...routines.map((routine) => routineCard(sheet, routine)));
}
