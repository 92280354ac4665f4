// The small settings in the store: flags, numbers and choice texts, each read by its own rule.
// A read gives the setting's default for anything it cannot use and never writes; a write
// stores the normalised value.

import { clampMaterial } from '../sound/materials.ts';
import { clampVoicing } from '../sound/voicings.ts';
import { storeKeys } from './store_keys.ts';
import { type MaybeStorage, readText, writeText } from './storage_access.ts';
import type { AccentStyle } from '../sound/sound_types.ts';
import { clampBarLength, clampSoundOffset } from '../shared/ranges.ts';

/** Flags are stored as "1" and "0". `onWithoutText` is the flag's value when nothing is stored. */
const flagRules = {
  materialsOpen: { key: storeKeys.materialsOpen, onWithoutText: true },
  showTempo: { key: storeKeys.showTempo, onWithoutText: false },
  haptics: { key: storeKeys.haptics, onWithoutText: true },
  paused: { key: storeKeys.paused, onWithoutText: false },
  musical: { key: storeKeys.musical, onWithoutText: false },
} as const;

export type FlagSetting = keyof typeof flagRules;

/** On only for exactly "1"; with no text at all, the flag's default. */
export function loadFlag(storage: MaybeStorage, flag: FlagSetting): boolean {
  const text = readText(storage, flagRules[flag].key);
  return text === null ? flagRules[flag].onWithoutText : text === '1';
}

export function storeFlag(storage: MaybeStorage, flag: FlagSetting, on: boolean): void {
  writeText(storage, flagRules[flag].key, on ? '1' : '0');
}

/** Each number's default with no text and its normaliser, which also gives a value that is not finite its fallback. */
const numberRules = {
  material: { key: storeKeys.material, withoutText: 1, normalise: clampMaterial },
  voicing: { key: storeKeys.voicing, withoutText: 0, normalise: clampVoicing },
  measure: {
    key: storeKeys.measure,
    withoutText: 4,
    normalise: clampBarLength,
  },
  soundOffset: { key: storeKeys.soundOffset, withoutText: 0, normalise: clampSoundOffset },
} as const;

export type NumberSetting = keyof typeof numberRules;

/** The text read as a number literal (white space ignored, "" is 0), then normalised. */
export function loadNumberSetting(storage: MaybeStorage, setting: NumberSetting): number {
  const rule = numberRules[setting];
  const text = readText(storage, rule.key);
  return text === null ? rule.withoutText : rule.normalise(Number(text));
}

export function storeNumberSetting(storage: MaybeStorage, setting: NumberSetting, value: number): void {
  const rule = numberRules[setting];
  writeText(storage, rule.key, String(rule.normalise(value)));
}

// The sound engine owns the accent styles; the store reads and writes them.
export type { AccentStyle };

/** "ring" or "off" exactly, anything else "soft". */
export function accentFromText(text: unknown): AccentStyle {
  return text === 'ring' || text === 'off' ? text : 'soft';
}

export function loadAccent(storage: MaybeStorage): AccentStyle {
  return accentFromText(readText(storage, storeKeys.accent));
}

export function storeAccent(storage: MaybeStorage, accent: AccentStyle): void {
  writeText(storage, storeKeys.accent, accentFromText(accent));
}
