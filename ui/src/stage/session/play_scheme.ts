// A saved scheme put on the stage: Open, a routine's part and an export all start a scheme here.

import { clampBarLength } from '../../shared/ranges.ts';
import { practiceFromJson } from '../../store/practice_store.ts';
import type { SchemeSettings } from '../../store/scheme_settings.ts';
import { loadScene, type SceneStart } from '../scene/scene.ts';
import type { CurrentSet } from '../scene/services.ts';
import { resetPracticeRun } from './practice_run.ts';
import type { PlayScheme } from './routine_run.ts';
import type { SessionStage } from './session_state.ts';

/**
 * Plays a saved scheme: its settings and practice settings put in use where it carries them,
 * the practice run started over, then its balls started together at `start.at` (its count-in
 * first where the practice settings ask for one).
 */
export function playScheme(stage: SessionStage, scheme: PlayScheme, name: string, start: SceneStart): void {
  if (scheme.settings) applySchemeSettings(stage, scheme.settings);
  if (scheme.practice) {
    stage.session.practice = practiceFromJson(scheme.practice);
    stage.persistence.storePractice?.(stage.session.practice);
  }
  resetPracticeRun(stage);
  stage.presets = [...scheme.tempos];
  stage.persistence.storePresets([...stage.presets]);
  loadScene(stage, scheme.balls, scheme.playingOnly !== true, start);
  stage.currentSet = { type: 'scheme', name } satisfies CurrentSet;
  stage.chrome.refreshSetName();
}

/** A scheme's musical mode, beats per bar and accent style, in use and stored as the player's. */
function applySchemeSettings(stage: SessionStage, settings: SchemeSettings): void {
  const { persistence } = stage;
  stage.settings.musical = settings.musical;
  persistence.storeMusical(settings.musical);
  stage.settings.measure = clampBarLength(settings.measure);
  persistence.storeMeasure(stage.settings.measure);
  stage.settings.accent = settings.accent;
  persistence.storeAccent(settings.accent);
  stage.engine.setAccent(settings.accent);
}
