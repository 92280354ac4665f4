// The language the interface speaks and the lookups every visible word goes through. The
// language is the one piece of state here: "en" until the stored choice is read at boot.

import { pitchGrid } from '../sound/pitch_grid.ts';
import { voicings } from '../sound/voicings.ts';
import { materialNames } from './material_names.ts';
import { type Language, type UiTextKey, uiTexts } from './ui_texts.ts';

let language: Language = 'en';

export function currentLanguage(): Language {
  return language;
}

/** Makes `next` the language every lookup speaks; anything but "es" means "en". */
export function useLanguage(next: Language): Language {
  language = next === 'es' ? 'es' : 'en';
  return language;
}

export function uiText(key: UiTextKey): string {
  return uiTexts[language][key];
}

type Names = { readonly [lang in Language]: string };

/** An index without an entry (out of range, fractional, not a number) names entry 0. */
function nameAt<T>(table: readonly T[], index: number, names: (entry: T) => Names): string {
  return names(table[index] ?? table[0]!)[language];
}

export function materialName(index: number): string {
  return nameAt(materialNames, index, (names) => names);
}

export function voicingName(index: number): string {
  return nameAt(voicings, index, (voicing) => voicing.names);
}

export function noteName(tone: number): string {
  return nameAt(pitchGrid, tone, (note) => note.names);
}
