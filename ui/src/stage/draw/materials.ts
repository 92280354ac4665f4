// How each material looks: body gradient colours, the specular dot and the
// family of texture drawn over the body.

export type TextureFamily = 'wood' | 'glass' | 'steel' | 'sheen';

export interface MaterialLook {
  readonly light: string;
  readonly mid: string;
  readonly dark: string;
  readonly highlight: string;
  readonly texture: TextureFamily;
}

function look(
  light: string,
  mid: string,
  dark: string,
  highlight: string,
  texture: TextureFamily,
): MaterialLook {
  return { light, mid, dark, highlight, texture };
}

export const materialLooks: readonly MaterialLook[] = [
  look('#e2b070', '#a86f3c', '#4c2f15', 'rgba(255, 236, 200, 0.65)', 'wood'),
  look('#f7ecb4', '#cda64c', '#78591a', 'rgba(255, 250, 214, 0.85)', 'sheen'),
  look('#eef8ff', '#bcdcec', '#6f97ad', 'rgba(255, 255, 255, 0.95)', 'glass'),
  look('#f1f4f9', '#c2ccda', '#66707d', 'rgba(255, 255, 255, 0.9)', 'steel'),
  look('#c9ae83', '#7f6440', '#33240f', 'rgba(255, 238, 205, 0.6)', 'sheen'),
  look('#e9dfcd', '#9a8f7c', '#3f3a33', 'rgba(255, 246, 230, 0.6)', 'sheen'),
  look('#dee6d7', '#8f9e86', '#37402f', 'rgba(240, 255, 235, 0.55)', 'sheen'),
  look('#e6c79a', '#9a6f3f', '#3a2611', 'rgba(255, 240, 210, 0.6)', 'sheen'),
  look('#e8bd7d', '#a4713a', '#4a2c12', 'rgba(255, 236, 200, 0.6)', 'sheen'),
  look('#e0d2a6', '#9c8340', '#463812', 'rgba(255, 246, 200, 0.65)', 'sheen'),
  look('#d9c4a0', '#8a6a45', '#3c2a17', 'rgba(255, 238, 210, 0.55)', 'sheen'),
  look('#cbb27a', '#8a6f2f', '#3d3110', 'rgba(255, 240, 180, 0.6)', 'sheen'),
  // Click: graphite, plain as its sound.
  look('#a7adb6', '#5d636d', '#1d2026', 'rgba(255, 255, 255, 0.7)', 'steel'),
];

/** An index without a look falls back to the first material's. */
export function materialLook(index: number): MaterialLook {
  return materialLooks[index] ?? materialLooks[0]!;
}
