// The object of callbacks through which the menu sheet reads and changes the stage; the menu
// has no other way in.

import {
  applyTempoToAll,
  clearScene,
  editBall,
  openStarterSet,
  restartSoundingBalls,
  sceneBallSummaries,
  snapshotScene,
  type BallChanges,
  type BallSummary,
  type StarterSetLike,
} from '../scene/scene.ts';
import type { AccentStyle, CurrentSet, SceneEntry } from '../scene/services.ts';
import type { SessionStage } from '../session/session_state.ts';
import { playScheme } from '../session/play_scheme.ts';
import { resetPracticeRun } from '../session/practice_run.ts';
import { playRoutine, stopRoutine } from '../session/routine_player.ts';
import type { PlayRoutine, PlayScheme } from '../session/routine_run.ts';
import { pauseScene, resumeScene } from './pause.ts';
import { startMoment } from '../scene/sounding.ts';
import { clampBarLength, clampSoundOffset } from '../../shared/ranges.ts';
import { practiceFromJson, type PracticeSettings } from '../../store/practice_store.ts';

export interface StageControls {
  getPresets(): number[];
  getScene(): SceneEntry[];
  getSceneBalls(): BallSummary[];
  getShowTempo(): boolean;
  getHaptics(): boolean;
  getMusical(): boolean;
  getMeasure(): number;
  getAccent(): AccentStyle;
  getSoundOffset(): number;
  getPractice(): PracticeSettings;
  /** Hands the live beats due within `seconds` out now, before work that holds the page longer
   *  than the scheduler's usual look-ahead (a chunk of an export). */
  handOutAhead(seconds: number): void;
  /** A seed for the gap trainer's random rests, drawn as a run of the stage draws its own. */
  newSeed(): number;
  /** Where the scene came from: a starter set, a saved scheme, or nothing. */
  getCurrentSet(): CurrentSet | null;
  onPresets(presets: readonly number[]): void;
  onEditBall(index: number, changes: BallChanges): void;
  /** Plays a saved scheme as Open does: what it carries put in use, every ball started. */
  onOpenScheme(scheme: PlayScheme, name: string): void;
  onOpenSet(set: StarterSetLike): void;
  onClearScene(): void;
  onShowTempoChange(flag: boolean): void;
  onHapticsChange(flag: boolean): void;
  onMusicalChange(flag: boolean): void;
  onMeasureChange(measure: number): void;
  onAccentChange(style: AccentStyle): void;
  /** Moves the picture against the sound; the balls keep swinging. */
  onSoundOffsetChange(ms: number): void;
  /** Count-in, trainers and session length; checked, held and stored by the stage. */
  onPracticeChange(settings: PracticeSettings): void;
  onTapTempo(tempo: number): void;
  onLanguageChange(): void;
  /** The routine's name while one plays, else null. */
  getRoutinePlaying(): string | null;
  /** Plays the routine from its first playable part; false when it has none. */
  onPlayRoutine(routine: PlayRoutine): boolean;
  /** Ends the routine; its part's scene stays on the stage, paused. */
  onStopRoutine(): void;
}

export interface ControlHooks {
  /** Rebuilds the menu sheet's contents (after the sheet exists). */
  refreshMenu(): void;
  /** Applies every stage text again in the current language. */
  refreshTexts(): void;
  /**
   * The scene was changed from the menu, which may have removed or restarted a ball a finger
   * held: the page's marks of a hold must follow.
   */
  holdsChanged?(): void;
}

export function createStageControls(stage: SessionStage, hooks: ControlHooks): StageControls {
  const { persistence } = stage;
  const controls: StageControls = {
    getPresets: () => [...stage.presets],
    getScene: () => snapshotScene(stage),
    getSceneBalls: () => sceneBallSummaries(stage),
    getShowTempo: () => stage.settings.showTempo,
    getHaptics: () => stage.settings.haptics,
    getMusical: () => stage.settings.musical,
    getMeasure: () => stage.settings.measure,
    getAccent: () => stage.settings.accent,
    getSoundOffset: () => stage.settings.soundOffset,
    getPractice: () => practiceFromJson(stage.session.practice),
    handOutAhead: (seconds) => stage.engine.handOutAhead?.(seconds),
    newSeed: () => stage.newSeed(),
    getCurrentSet: () => (stage.currentSet ? { ...stage.currentSet } : null),
    onPresets(presets) {
      stage.presets = [...presets];
      persistence.storePresets([...stage.presets]);
    },
    onEditBall: (index, changes) => editBall(stage, index, changes),
    // Another scene chosen by hand ends a routine that was playing.
    onOpenScheme(scheme, name) {
      stopRoutine(stage);
      playScheme(stage, scheme, name, { at: startMoment(stage), countIn: true, tempoScale: 1 });
      if (scheme.settings) hooks.refreshMenu();
    },
    onOpenSet(set) {
      stopRoutine(stage);
      openStarterSet(stage, set);
    },
    onClearScene() {
      stopRoutine(stage);
      clearScene(stage);
    },
    onShowTempoChange(flag) {
      stage.settings.showTempo = flag;
      persistence.storeShowTempo(flag);
    },
    onHapticsChange(flag) {
      stage.settings.haptics = flag;
      persistence.storeHaptics(flag);
    },
    onMusicalChange(flag) {
      stage.settings.musical = flag;
      persistence.storeMusical(flag);
      restartSoundingBalls(stage);
      hooks.refreshMenu();
    },
    onMeasureChange(measure) {
      stage.settings.measure = clampBarLength(measure);
      persistence.storeMeasure(stage.settings.measure);
      if (stage.settings.musical) restartSoundingBalls(stage);
    },
    onAccentChange(style) {
      stage.settings.accent = style;
      persistence.storeAccent(style);
      stage.engine.setAccent(style);
    },
    onSoundOffsetChange(ms) {
      stage.settings.soundOffset = clampSoundOffset(ms);
      persistence.storeSoundOffset(stage.settings.soundOffset);
    },
    onPracticeChange(settings) {
      const before = stage.session.practice;
      stage.session.practice = practiceFromJson(settings);
      persistence.storePractice?.(stage.session.practice);
      // Trainers change how the balls swing: they start over, at the player's tempos.
      const { trainer, gap } = stage.session.practice;
      if (JSON.stringify([trainer, gap]) !== JSON.stringify([before.trainer, before.gap])) {
        resetPracticeRun(stage);
        restartSoundingBalls(stage);
      }
    },
    onTapTempo: (tempo) => applyTempoToAll(stage, tempo),
    onLanguageChange: () => hooks.refreshTexts(),
    getRoutinePlaying: () => stage.session.routine?.routine.name ?? null,
    onPlayRoutine(routine) {
      if (!playRoutine(stage, routine)) return false;
      // Play means the music goes. Loaded into a paused scene, the part goes on with the
      // resume, which shifts it (and plays the count-in) as it would any paused scene.
      resumeScene(stage);
      return true;
    },
    onStopRoutine() {
      if (!stage.session.routine) return;
      stopRoutine(stage);
      pauseScene(stage);
    },
  };
  return afterSceneChanges(controls, () => hooks.holdsChanged?.());
}

/** Every callback that can remove or restart balls (a held one too) ends with `after`. */
const sceneChanging = [
  'onEditBall',
  'onOpenScheme',
  'onOpenSet',
  'onClearScene',
  'onMusicalChange',
  'onMeasureChange',
  'onTapTempo',
  'onPracticeChange',
  'onPlayRoutine',
] as const;

function afterSceneChanges(controls: StageControls, after: () => void): StageControls {
  const wrapped = { ...controls };
  for (const name of sceneChanging) {
    const call = controls[name] as (...args: unknown[]) => unknown;
    (wrapped[name] as (...args: unknown[]) => unknown) = (...args) => {
      try {
        return call(...args);
      } finally {
        after();
      }
    };
  }
  return wrapped;
}
