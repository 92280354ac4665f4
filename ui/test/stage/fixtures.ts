// A stage over the real core with a hand-driven clock in place of the audio engine and a store
// that records what it was given.

import { readFileSync } from 'node:fs';
import { fileURLToPath } from 'node:url';
import { initCore } from '../../src/core/index.ts';
import { pageTexts } from '../../src/page_ports.ts';
import { makeLayout } from '../../src/stage/scene/layout.ts';
import type {
  AccentStyle,
  BallSchedule,
  SceneEntry,
  SoundTone,
  StagePersistence,
} from '../../src/stage/scene/services.ts';
import type { StageSettings } from '../../src/stage/scene/stage_state.ts';
import { createSessionStage } from '../../src/stage/session/session_stage.ts';
import type { SessionStage } from '../../src/stage/session/session_state.ts';
import type { PracticeSettings } from '../../src/store/practice_store.ts';

const WASM = new URL('../../../dist/assets/metronome_core_bg-BAXsXO6A.wasm', import.meta.url);

export async function loadCore(): Promise<void> {
  await initCore(readFileSync(fileURLToPath(WASM)));
}

export class FakeEngine {
  time = 10;
  paused = false;
  muted = false;
  accent: AccentStyle = 'soft';
  readonly registry = new Map<BallSchedule, SoundTone>();
  /** Every register and unregister, in order. */
  readonly log: string[] = [];
  resumes = 0;

  now(): number {
    return this.time;
  }
  register(schedule: BallSchedule, tone: SoundTone): void {
    this.registry.set(schedule, tone);
    this.log.push('register');
  }
  unregister(schedule: BallSchedule): void {
    // Reading the schedule throws once it was released: it must still be alive here.
    void schedule.beat_duration;
    this.registry.delete(schedule);
    this.log.push('unregister');
  }
  cancel(schedule: BallSchedule): void {
    void schedule.beat_duration;
    this.log.push('cancel');
  }
  /** The moments schedules were closed at, in order. */
  readonly closes: number[] = [];
  closeAt(schedule: BallSchedule, time: number): void {
    void schedule.beat_duration;
    this.registry.delete(schedule);
    this.closes.push(time);
  }
  setPaused(flag: boolean): void {
    this.paused = flag;
  }
  setMuted(flag: boolean): void {
    this.muted = flag;
  }
  setAccent(style: AccentStyle): void {
    this.accent = style;
  }
  resume(): Promise<void> {
    this.resumes++;
    return Promise.resolve();
  }
  /** Own sounds' material indexes by id, as the page's engine holds them. */
  readonly ownHeld = new Map<string, number>();
  ownMaterial(id: string): number | null {
    return this.ownHeld.get(id) ?? null;
  }
  ownName(id: string): string | null {
    return this.ownHeld.has(id) ? `sound ${id}` : null;
  }
  /** Times the stage told a resting output that a player is at the instrument. */
  wakes = 0;
  wakeOutput(): void {
    this.wakes++;
  }
}

export interface RecordingStore extends StagePersistence {
  scenes: SceneEntry[][];
  writes: string[];
}

export function recordingStore(): RecordingStore {
  const writes: string[] = [];
  const scenes: SceneEntry[][] = [];
  const note = (name: string) => (value: unknown) => {
    writes.push(`${name}=${JSON.stringify(value)}`);
  };
  return {
    scenes,
    writes,
    storeScene(entries) {
      scenes.push(structuredClone(entries));
      writes.push('scene');
    },
    storePaused: note('paused'),
    storeMaterial: note('material'),
    storeVoicing: note('voicing'),
    storeCurrentSet: note('set'),
    storeMaterialsOpen: note('materialsOpen'),
    storeShowTempo: note('showTempo'),
    storeHaptics: note('haptics'),
    storeMusical: note('musical'),
    storeMeasure: note('measure'),
    storeAccent: note('accent'),
    storeSoundOffset: note('soundOffset'),
    storePresets: note('presets'),
  };
}

export interface TestStage {
  stage: SessionStage;
  engine: FakeEngine;
  store: RecordingStore;
  chrome: { hintFades: number; setNameRefreshes: number; paused: boolean[] };
}

/** A booted 1280 × 800 stage (ball radius 40) unless told otherwise. */
export function makeStage(
  options: {
    width?: number;
    height?: number;
    /** The ball radius of the layout; 40 unless told. */
    radius?: number;
    /** The stage's settings, and the practice settings in use. */
    settings?: Partial<StageSettings> & { practice?: PracticeSettings };
    currentVoicing?: number;
    currentMaterial?: number;
    newSeed?: () => number;
  } = {},
): TestStage {
  const engine = new FakeEngine();
  const store = recordingStore();
  const chrome = { hintFades: 0, setNameRefreshes: 0, paused: [] as boolean[] };
  const { practice, ...settings } = options.settings ?? {};
  const stage = createSessionStage(
    {
      layout: makeLayout(options.width ?? 1280, options.height ?? 800, options.radius ?? 40),
      engine,
      persistence: store,
      texts: pageTexts,
      chrome: {
        fadeHint: () => {
          chrome.hintFades++;
        },
        refreshSetName: () => {
          chrome.setNameRefreshes++;
        },
        showPaused: (flag) => {
          chrome.paused.push(flag);
        },
      },
      settings,
      currentVoicing: options.currentVoicing,
      currentMaterial: options.currentMaterial,
      newSeed: options.newSeed,
    },
    practice,
  );
  stage.booted = true;
  return { stage, engine, store, chrome };
}

/** Beat times (without accent flags) that a schedule hands out before `horizon`. */
export function beatTimes(schedule: BallSchedule, horizon: number): number[] {
  const flat = schedule.beats_until(horizon);
  return flat.filter((_, i) => i % 2 === 0);
}
