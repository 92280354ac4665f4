// What the core hands out beside each strike's time (beats_until). Strong and normal beats keep
// the 1 and 0 that marked accented and plain beats before there were levels; silent beats and
// their subdivisions are never handed out.

export const StrikeMark = {
  Strong: 1,
  Medium: 0.5,
  Normal: 0,
  Subdivision: -1,
} as const;

export type StrikeKind = 'strong' | 'medium' | 'normal' | 'subdivision';

/** Reads a mark by ranges, halfway between the values, so any number reads as some kind. */
export function strikeKind(mark: number): StrikeKind {
  if (mark > 0.75) return 'strong';
  if (mark > 0.25) return 'medium';
  if (mark > -0.5 || Number.isNaN(mark)) return 'normal';
  return 'subdivision';
}
