// The Scene tab's shelf of the player's own sounds: each with its name (renamed in place), how
// it plays and Delete, and "Add a sound…" with the page's file picker (the host's web view shows
// the system's own open dialog for it). A refused file says why and changes nothing.

import { ownSoundProblemText } from '../texts/own_sound_texts.ts';
import { uiText } from '../texts/localisation.ts';
import { SOUND_NAME_MAX } from '../store/own_sound_shelf.ts';
import { element } from './menu_dom.ts';
import { byId, type MenuSheet } from './menu_state.ts';

/** What the picker offers: the four kinds a player may bring, by type and by extension. */
export const SOUND_FILES = 'audio/wav,audio/x-wav,audio/flac,audio/ogg,audio/mpeg,.wav,.flac,.ogg,.oga,.mp3';

/** Reads the file and puts it on the shelf; says what came of it. */
async function addSoundFile(sheet: MenuSheet, file: File): Promise<string> {
  const shelf = sheet.ownSounds;
  if (!shelf) return uiText('ownSoundNotStored');
  const added = await shelf.addFile(await file.arrayBuffer(), file.name, uiText('ownSoundDefault'));
  return added.ok
    ? `${uiText('ownSoundAdded')} ${added.value.name}`
    : uiText(ownSoundProblemText[added.problem]);
}

function soundRow(
  sheet: MenuSheet,
  id: string,
  name: string,
  pitched: boolean,
  redraw: () => void,
): HTMLElement {
  const doc = sheet.doc;
  const row = element(doc, 'div', 'own-sound');
  const field = element(doc, 'input');
  field.type = 'text';
  field.value = name;
  field.maxLength = SOUND_NAME_MAX;
  field.setAttribute('aria-label', `${uiText('ownSoundRename')} ${name}`);
  field.addEventListener('change', () => void sheet.ownSounds?.rename(id, field.value).then(redraw));
  const how = element(
    doc,
    'span',
    'own-sound-kind',
    uiText(pitched ? 'ownSoundPitched' : 'ownSoundUnpitched'),
  );
  const remove = element(doc, 'button', '', uiText('ownSoundDelete'));
  remove.type = 'button';
  remove.setAttribute('aria-label', `${uiText('ownSoundDelete')} ${name}`);
  remove.addEventListener('click', async () => {
    if (!(await sheet.ownSounds?.remove(id))) return;
    // Balls that struck it sound their own material again, and say so when stored.
    sheet.controls.getSceneBalls().forEach((ball, i) => {
      if (ball.sound === id) sheet.controls.onEditBall(i, { sound: null });
    });
    redraw();
  });
  row.append(field, how, remove);
  return row;
}

/** Draws the shelf into #own-sounds. */
export function renderOwnSounds(sheet: MenuSheet, redrawTab: () => void): void {
  const box = byId(sheet, 'own-sounds');
  const shelf = sheet.ownSounds;
  if (!box || !shelf) return;
  const doc = sheet.doc;
  const status = element(doc, 'p', 'panel-hint');
  status.setAttribute('role', 'status');
  const redraw = () => {
    renderOwnSounds(sheet, redrawTab);
    redrawTab();
  };
  const picker = element(doc, 'input');
  picker.type = 'file';
  picker.accept = SOUND_FILES;
  picker.hidden = true;
  picker.id = 'own-sound-file';
  picker.addEventListener('change', async () => {
    const file = picker.files?.[0];
    if (!file) return;
    const said = await addSoundFile(sheet, file);
    redraw();
    const now = byId(sheet, 'own-sounds-status');
    if (now) now.textContent = said;
  });
  const add = element(doc, 'button', '', uiText('ownSoundAdd'));
  add.type = 'button';
  add.id = 'own-sound-add';
  add.addEventListener('click', () => picker.click());
  status.id = 'own-sounds-status';
  box.replaceChildren(
    element(doc, 'h3', '', uiText('ownSoundsHeading')),
    ...shelf.list().map((s) => soundRow(sheet, s.id, s.name, s.pitched, redraw)),
    add,
    picker,
    status,
  );
}
