// Material indexes: every pendulum sounds in one of thirteen materials. The index arrives from
// stored scenes, the menu, the picker and starter sets, so it is normalised before use.

import { clampIndex } from '../shared/numbers.ts';

export const Material = {
  Wood: 0,
  Bell: 1,
  Glass: 2,
  Triangle: 3,
  DeepBell: 4,
  Organ: 5,
  Reed: 6,
  Strings: 7,
  Marimba: 8,
  Cowbell: 9,
  Timpani: 10,
  Gong: 11,
  /** Unpitched and dry: for players whose pitched voices clash with the key they play in. */
  Click: 12,
} as const;

export const MATERIAL_COUNT = 13;

/** Any value as a material index: non-finite gives 0, else rounded (halves up) and clamped to 0..12. */
export function clampMaterial(value: unknown): number {
  return clampIndex(value, 0, MATERIAL_COUNT - 1);
}
