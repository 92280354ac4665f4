// The practice settings as a scheme or a scheme file carries them. Their own reader belongs to
// the practice tools; until it is plugged in here, any JSON object is carried along as it came,
// so a file or scheme made by a build that has them keeps them through this one.

import { isRecord } from './storage_access.ts';

export type PracticeValue = Record<string, unknown>;

/** The value's practice settings, or null when it is not a JSON object. */
export function practiceFromValue(value: unknown): PracticeValue | null {
  if (!isRecord(value)) return null;
  try {
    // A deep copy through JSON: nothing of the caller's object (or a getter) is kept.
    const copy = JSON.parse(JSON.stringify(value)) as unknown;
    return isRecord(copy) ? copy : null;
  } catch {
    return null;
  }
}
