// The materials' displayed names, by material index (the index the voices of
// sound/materials.ts use; a test keeps the two the same length).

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
  { en: 'Click', es: 'Clic' },
];
