// The interface language as stored: read once at boot and written on every switch, each time
// also made the language the texts speak.

import { useLanguage } from '../texts/localisation.ts';
import type { Language } from '../texts/ui_texts.ts';
import { storeKeys } from './store_keys.ts';
import { type MaybeStorage, readText, writeText } from './storage_access.ts';

/** "es" exactly, anything else "en". */
export function languageFromText(text: unknown): Language {
  return text === 'es' ? 'es' : 'en';
}

export function loadStoredLanguage(storage: MaybeStorage): Language {
  return languageFromText(readText(storage, storeKeys.language));
}

export function storeLanguage(storage: MaybeStorage, language: Language): void {
  writeText(storage, storeKeys.language, languageFromText(language));
}

/** Reads the stored choice at boot: "en" or "es" exactly, anything else or a failing store gives "en". */
export function loadLanguage(storage: MaybeStorage): Language {
  return useLanguage(loadStoredLanguage(storage));
}

/** Switches the language and stores it; anything but "es" means "en". A failed write is ignored. */
export function setLanguage(storage: MaybeStorage, next: Language): void {
  storeLanguage(storage, useLanguage(languageFromText(next)));
}
