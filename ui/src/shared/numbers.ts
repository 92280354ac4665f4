// Number helpers every layer of the page shares.

/** Rounds to an integer with halves upward: 2.5 gives 3, -2.5 gives -2 (what Math.round does). */
export const roundHalfUp: (value: number) => number = Math.round;

/** Raises to the lower bound, then lowers to the upper; NaN passes through. */
export function clamp(value: number, lower: number, upper: number): number {
  if (value < lower) value = lower;
  if (value > upper) value = upper;
  return value;
}

/** Rounds and clamps into an index range; anything non-finite gives `fallback`. */
export function clampIndex(value: unknown, lower: number, upper: number, fallback = lower): number {
  if (typeof value !== 'number' || !Number.isFinite(value)) return fallback;
  // Adding 0 turns the -0 that rounding -0.5..-0 gives into 0, which reads better everywhere.
  return clamp(roundHalfUp(value), lower, upper) + 0;
}
