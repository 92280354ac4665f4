// The storage keys: the fourteen of the first release, the sound offset, the practice settings,
// the routines, the practice journal, the takes heard and the measured round trip of listening. Each ends in its format's version; no other version is ever read,
// so a new format takes a new suffix rather than a migration.

export const storeKeys = {
  presets: 'metronome.presets.v2',
  schemes: 'metronome.configs.v1',
  scene: 'metronome.scene.v1',
  language: 'metronome.lang.v1',
  materialsOpen: 'metronome.materialsopen.v1',
  material: 'metronome.material.v1',
  showTempo: 'metronome.showtempo.v1',
  haptics: 'metronome.haptics.v1',
  voicing: 'metronome.voicing.v1',
  paused: 'metronome.paused.v1',
  currentSet: 'metronome.setname.v1',
  musical: 'metronome.musical.v1',
  measure: 'metronome.measure.v1',
  accent: 'metronome.accent.v1',
  soundOffset: 'metronome.offset.v1',
  practice: 'metronome.practice.v1',
  routines: 'metronome.routines.v1',
  journal: 'metronome.journal.v1',
  journalOpen: 'metronome.journalopen.v1',
  takes: 'metronome.takes.v1',
  roundTrip: 'metronome.roundtrip.v1',
} as const;

export type StoreKeyName = keyof typeof storeKeys;
