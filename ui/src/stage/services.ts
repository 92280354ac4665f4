// What the stage needs from the rest of the page, as small ports: the sound engine, the store's
// writes, the texts of the current language, and the page's overlays. The page wires the real
// modules in; tests hand in fakes that record calls.

import type { WasmSchedule } from '../core/index.ts';

export type AccentStyle = 'ring' | 'soft' | 'off';

/** What a sounding ball is registered with: its voice, its pitch and its chord. */
export interface SoundTone {
  material: number;
  fundamental: number;
  intervals: readonly number[];
}

/** The sound engine as the stage uses it; its clock is the scene clock while running. */
export interface SoundPort {
  now(): number;
  register(schedule: WasmSchedule, tone: SoundTone): void;
  unregister(schedule: WasmSchedule): void;
  setPaused(flag: boolean): void;
  setMuted(flag: boolean): void;
  setAccent(style: AccentStyle): void;
  resume(): unknown;
}

/** Where the scene came from: a starter set or a saved scheme. */
export type CurrentSet = { type: 'builtin'; id: string } | { type: 'scheme'; name: string };

/** One ball as the store keeps it, fields in the order they are written. */
export interface SceneEntry {
  x: number;
  length: number;
  material: number;
  note?: number;
  offset?: number;
  voicing?: number;
  bpm?: number;
  angle?: number;
  seq?: number;
  playing?: true;
}

/** Every write the stage makes; each is guarded by the store, a failed write is dropped. */
export interface StagePersistence {
  storeScene(entries: SceneEntry[]): void;
  storePaused(flag: boolean): void;
  storeMaterial(material: number): void;
  storeVoicing(voicing: number): void;
  storeCurrentSet(set: CurrentSet | null): void;
  storeMaterialsOpen(flag: boolean): void;
  storeShowTempo(flag: boolean): void;
  storeHaptics(flag: boolean): void;
  storeMusical(flag: boolean): void;
  storeMeasure(measure: number): void;
  storeAccent(style: AccentStyle): void;
  storePresets(presets: number[]): void;
}

/** Texts in the current language. */
export interface StageTexts {
  ui(key: string): string;
  material(index: number): string;
  voicing(index: number): string;
  note(tone: number): string;
  /** The displayed name of a starter set, or undefined when no set has that id. */
  setName(id: string): string | undefined;
}

/** The page around the canvas, as scene operations need to touch it. */
export interface StageChrome {
  /** The first ball that starts sounding fades the hint for good. */
  fadeHint(): void;
  /** Shows the current set's name and stores the set record. */
  refreshSetName(): void;
  /** The Pause button follows the pause state. */
  showPaused(flag: boolean): void;
}
