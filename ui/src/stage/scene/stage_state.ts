// The stage's state: the scene of balls and everything that new balls, the frame loop and the
// dock read. One record, owned by the page; scene operations take it as their first argument.

import type { Ball } from './ball.ts';
import type { StageLayout } from './layout.ts';
import { NO_SESSION, type SessionPort } from './session_port.ts';
import type {
  AccentStyle,
  CurrentSet,
  SoundPort,
  StageChrome,
  StagePersistence,
  StageTexts,
} from './services.ts';

export interface StageSettings {
  showTempo: boolean;
  haptics: boolean;
  musical: boolean;
  /** Beats per bar in musical mode, 1..12. */
  measure: number;
  accent: AccentStyle;
  /** Ms the picture is drawn later than the sound is heard, -250..250. */
  soundOffset: number;
}

export interface Stage {
  layout: StageLayout;
  /** List order is hit-test order, ball-info order and the menu's numbering. */
  scene: Ball[];
  nextSeq: number;
  currentMaterial: number;
  /** The own sound new balls strike, chosen in the picker, or null for `currentMaterial`. */
  currentSound: string | null;
  currentVoicing: number;
  currentSet: CurrentSet | null;
  paused: boolean;
  pausedAt: number;
  autoPaused: boolean;
  muted: boolean;
  locked: boolean;
  booted: boolean;
  /** Set once the first ball started sounding: the hint stays faded until reload. */
  hintFaded: boolean;
  /** The ball whose focus stop has the keyboard focus; the stage draws its ring. */
  focusedSeq: number | null;
  settings: StageSettings;
  /** The practice session running on the scene, as the scene's own operations reach it. */
  session: SessionPort;
  presets: number[];
  engine: SoundPort;
  persistence: StagePersistence;
  texts: StageTexts;
  chrome: StageChrome;
  /** A new seed for each run's random gaps: handed in, so a test or an export can repeat one. */
  newSeed(): number;
}

export interface StageInit {
  layout: StageLayout;
  engine: SoundPort;
  persistence: StagePersistence;
  texts: StageTexts;
  chrome: StageChrome;
  currentMaterial?: number;
  currentVoicing?: number;
  settings?: Partial<StageSettings>;
  presets?: number[];
  /** Seeds for the gap trainer's random share; by default 1, 2, 3, … */
  newSeed?: () => number;
}

/** Seeds counted up from 1: the same run every time, as a test or an export wants. */
function countedSeeds(): () => number {
  let next = 1;
  return () => next++;
}

export function createStage(init: StageInit): Stage {
  const newSeed = init.newSeed ?? countedSeeds();
  return {
    layout: init.layout,
    scene: [],
    nextSeq: 1,
    currentMaterial: init.currentMaterial ?? 1,
    currentSound: null,
    currentVoicing: init.currentVoicing ?? 0,
    currentSet: null,
    paused: false,
    pausedAt: 0,
    autoPaused: false,
    muted: false,
    locked: false,
    booted: false,
    hintFaded: false,
    focusedSeq: null,
    settings: {
      showTempo: false,
      haptics: true,
      musical: false,
      measure: 4,
      accent: 'soft',
      soundOffset: 0,
      ...init.settings,
    },
    session: NO_SESSION,
    presets: init.presets ?? [],
    engine: init.engine,
    persistence: init.persistence,
    texts: init.texts,
    chrome: init.chrome,
    newSeed,
  };
}

/** The audio clock while running, frozen at the pause's start while paused. */
export function sceneClock(stage: Stage): number {
  return stage.paused ? stage.pausedAt : stage.engine.now();
}

/** Bar length of new schedules: the measure in musical mode, else 4. */
export function beatsPerBar(stage: Stage): number {
  if (!stage.settings.musical) return 4;
  const m = Math.round(stage.settings.measure);
  return Number.isFinite(m) ? Math.min(12, Math.max(1, m)) : 4;
}
