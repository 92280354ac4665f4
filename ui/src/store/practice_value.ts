// The practice settings as a scheme or a scheme file carries them: absent unless stored as an
// object, and then checked by the practice settings' own reader, so a file can bring nothing
// the Settings tab could not have stored.

import { practiceFromJson, type PracticeSettings } from './practice_store.ts';
import { isRecord } from './storage_access.ts';

export type PracticeValue = PracticeSettings;

/** The value's checked practice settings, or null when it is not a JSON object. */
export function practiceFromValue(value: unknown): PracticeValue | null {
  return isRecord(value) ? practiceFromJson(value) : null;
}
