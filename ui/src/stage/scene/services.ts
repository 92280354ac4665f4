// What the stage needs from the rest of the page, as small ports: the sound engine, the store's
// writes, the texts of the current language, and the page's overlays. The page wires the real
// modules in; tests hand in fakes that record calls.

import type { AccentStyle, SoundTone } from '../../sound/sound_types.ts';
import type { CurrentSet } from '../../store/current_set.ts';
import type { PracticeSettings } from '../../store/practice_store.ts';
import type { StoredSceneEntry } from '../../store/scene_entries.ts';

export type { AccentStyle, CurrentSet, SoundTone };

/** A sounding ball's swing: the core's WasmMotion, or one read from a practice beat plan. */
export interface BallMotion {
  angle_at(time: number): number;
  free(): void;
}

/** A sounding ball's strikes: the core's WasmSchedule, or one read from a practice beat plan. */
export interface BallSchedule {
  readonly beat_duration: number;
  beats_until(horizon: number): number[];
  shift(seconds: number): void;
  set_rhythm(subdivision: number, accents: readonly number[] | null): void;
  free(): void;
}

/** The sound engine as the stage uses it; its clock is the scene clock while running. */
export interface SoundPort {
  now(): number;
  register(schedule: BallSchedule, tone: SoundTone): void;
  unregister(schedule: BallSchedule): void;
  /** Calls off the schedule's beats handed out and not yet heard (before a restart). */
  cancel(schedule: BallSchedule): void;
  /** Ends the schedule at `time`: beats before it sound, none from it on (a routine's part
   *  handing over on a bar line). Without it the schedule ends as `unregister` ends it. */
  closeAt?(schedule: BallSchedule, time: number): void;
  /** `at`: the scene's frozen time when pausing, the clock it resumes at when resuming. */
  setPaused(flag: boolean, at?: number): void;
  setMuted(flag: boolean): void;
  setAccent(style: AccentStyle): void;
  resume(): unknown;
  /** Beat 0's lead after a start, where the engine knows how far ahead its output renders. */
  startLead?(): number;
  /** The material index the player's own sound `id` plays as, or null when none holds it. */
  ownMaterial?(id: string): number | null;
  /** The player's name for own sound `id`, or null when none holds it. */
  ownName?(id: string): string | null;
  /** The player's own sounds, in their slots' order. */
  ownSounds?(): { id: string; name: string }[];
  /** A player is at the instrument: a resting output wakes. */
  wakeOutput?(): void;
  /** Places every beat due within `seconds` now, ahead of work that can hold the page longer
   *  than the usual look-ahead. */
  handOutAhead?(seconds: number): void;
}

/** One ball as the store keeps it (the stage writes `seq` before `playing`). */
export type SceneEntry = StoredSceneEntry;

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
  storeSoundOffset(ms: number): void;
  storePractice?(settings: PracticeSettings): void;
  storePresets(presets: number[]): void;
}

/** Texts in the current language. */
export interface StageTexts {
  /** The language the texts speak ("en", "es"), as a page's `lang` attribute names it. */
  language(): string;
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
