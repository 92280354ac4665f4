// The twelve materials' displayed names. The material index is the position in this table,
// so the sound code and the picker take the number of materials from here too.

export interface MaterialNames {
  readonly en: string;
  readonly es: string;
}

export const materialNames: readonly MaterialNames[] = [
  { en: 'Wood', es: 'Madera' },
  { en: 'Bell', es: 'Campana' },
  { en: 'Glass', es: 'Vidrio' },
  { en: 'Triangle', es: 'Triángulo' },
  { en: 'Deep Bell', es: 'Campana grave' },
  { en: 'Organ', es: 'Órgano' },
  { en: 'Reed', es: 'Lengüeta' },
  { en: 'Strings', es: 'Cuerdas' },
  { en: 'Marimba', es: 'Marimba' },
  { en: 'Cowbell', es: 'Cencerro' },
  { en: 'Timpani', es: 'Timbal' },
  { en: 'Gong', es: 'Gong' },
];

/** Material indexes run from 0 to MATERIAL_COUNT - 1. */
export const MATERIAL_COUNT = materialNames.length;
