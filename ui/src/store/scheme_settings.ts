// The settings a scheme sounds with besides its balls: musical mode, beats per bar and the
// accent style, each read by the same rule as the stored setting.

import { clampBarLength } from '../shared/ranges.ts';
import { accentFromText, type AccentStyle } from './settings_store.ts';
import { isRecord } from './storage_access.ts';

export interface SchemeSettings {
  musical: boolean;
  measure: number;
  accent: AccentStyle;
}

/** The value's settings, or null when it is not a JSON object; a bad field reads as its default. */
export function schemeSettingsFromValue(value: unknown): SchemeSettings | null {
  if (!isRecord(value)) return null;
  return {
    musical: value.musical === true,
    measure: clampBarLength(value.measure),
    accent: accentFromText(value.accent),
  };
}
