// Every fixed text of the sheet in the current language. The markup holds the English texts,
// so the sheet reads correctly before this first runs.

import { currentLanguage, uiText } from '../texts/localisation.ts';
import { byId, type MenuSheet } from './menu_state.ts';
import type { UiTextKey } from '../texts/ui_texts.ts';

const textsById: readonly (readonly [string, UiTextKey])[] = [
  ['tab-scene', 'tabScene'],
  ['tab-tempos', 'menuTitle'],
  ['tab-sets', 'setsHeading'],
  ['tab-schemes', 'schemesHeadingShort'],
  ['tab-settings', 'settingsHeading'],
  ['scene-hint', 'sceneHint'],
  ['sets-hint', 'setsHeading'],
  ['scene-clear', 'clearScene'],
  ['tempo-add', 'addTempo'],
  ['preset-reset', 'reset'],
  ['config-save', 'save'],
  ['file-open', 'fileOpen'],
  ['export-open', 'exportOpen'],
  ['export-heading', 'exportHeading'],
  ['export-what-label', 'exportWhat'],
  ['export-length-label', 'exportLength'],
  ['export-unit-seconds', 'unitSeconds'],
  ['export-unit-bars', 'unitBars'],
  ['export-unit-whole', 'exportWhole'],
  ['export-open-bars', 'exportOpenBars'],
  ['export-format-label', 'exportFormat'],
  ['export-rate-label', 'exportRate'],
  ['export-start', 'exportStart'],
  ['export-cancel', 'exportCancel'],
  ['routines-hint', 'routinesHeading'],
  ['routine-new', 'routineNew'],
  ['tap-tempo', 'tapTempo'],
  ['show-tempo-label', 'showTempo'],
  ['haptics-label', 'haptics'],
  ['musical-label', 'musicalMode'],
  ['measure-label', 'beatsPerBar'],
  ['accent-label', 'accent'],
  ['accent-ring', 'accentRing'],
  ['accent-soft', 'accentSoft'],
  ['accent-off', 'accentOff'],
  ['offset-label', 'soundOffset'],
  ['practice-title', 'practiceHeading'],
  ['count-in-label', 'countIn'],
  ['count-in-0', 'countInOff'],
  ['count-in-1', 'countInOneBar'],
  ['count-in-2', 'countInTwoBars'],
  ['trainer-label', 'tempoTrainer'],
  ['trainer-step-label', 'trainerStep'],
  ['trainer-every-label', 'trainerEvery'],
  ['unit-bars', 'unitBars'],
  ['unit-seconds', 'unitSeconds'],
  ['trainer-target-label', 'trainerTarget'],
  ['gap-label', 'gapTrainer'],
  ['gap-play-label', 'gapPlay'],
  ['gap-mute-label', 'gapRest'],
  ['gap-random-label', 'gapRandom'],
  ['timer-label', 'sessionTimer'],
  ['lang-label', 'language'],
  ['credits-title', 'creditsHeading'],
];

/** The wordmark: the colon sits in a span of its own so it can be raised. */
function writeWordmark(sheet: MenuSheet, title: HTMLElement): void {
  const colon = sheet.doc.createElement('span');
  colon.className = 'e-colon';
  colon.textContent = ':';
  title.replaceChildren('PE', colon, 'NDALO');
}

export function applyMenuTexts(sheet: MenuSheet): void {
  const title = byId(sheet, 'menu-title');
  if (title) writeWordmark(sheet, title);
  for (const [id, key] of textsById) {
    const el = byId(sheet, id);
    if (el) el.textContent = uiText(key);
  }
  // The credits are one flowing paragraph: their line break reads as a space.
  const credits = byId(sheet, 'credits-body');
  if (credits) credits.textContent = uiText('credits').replace(/\s*\n\s*/g, ' ');
  byId(sheet, 'menu-close')?.setAttribute('aria-label', uiText('labelClose'));
  const name = byId<HTMLInputElement>(sheet, 'config-name');
  if (name) name.placeholder = uiText('schemeName');
  const lang = byId<HTMLSelectElement>(sheet, 'lang-select');
  if (lang) lang.value = currentLanguage();
}
