// What an export renders, as plain records: a source (a scene, a saved scheme, a scheme file or a
// routine), a length, and the sample rate of the file. Every source is played as the stage plays
// it: a routine of parts, each started as Open and a routine's Play start a scheme (a scene is one
// part that lasts as long as the file), over the settings in use where a part carries none.

import type { PlayRoutine, PlayScheme } from '../stage/session/routine_run.ts';
import type { AccentStyle } from '../sound/sound_types.ts';
import { practiceOff, type PracticeSettings } from '../store/practice_store.ts';
import type { StoredSceneEntry } from '../store/scene_entries.ts';
import type { OwnSound } from '../sound/own/own_sounds.ts';

export interface ExportSettings {
  musical: boolean;
  /** Beats per bar in musical mode, 1..12. */
  measure: number;
  accent: AccentStyle;
}

/** The settings in use when the export starts: a part that carries none of its own plays under them. */
export interface PlaySettings extends ExportSettings {
  practice: PracticeSettings;
}

/** The scene on a stage: its balls and the settings in use there. */
export interface ExportScene {
  /** Only entries marked `playing` swing, as after a start of the page. */
  entries: readonly StoredSceneEntry[];
  settings: ExportSettings;
  /** The practice tools it plays under: its count-in before beat 0, the trainer, the gaps. */
  practice?: PracticeSettings;
}

/** What an export plays. A scene is a routine of one part that lasts as long as the file. */
export interface ExportSource {
  readonly kind: 'scene' | 'routine';
  readonly routine: PlayRoutine;
  readonly settings: PlaySettings;
  /** The player's own sounds by slot, for the balls that name one; none plays their materials. */
  readonly own?: readonly (OwnSound | null)[];
}

/** Seconds of the file, or whole bars of the lead ball (the swinging ball of lowest `seq`). */
export type ExportLength = { readonly seconds: number } | { readonly bars: number };

export interface ExportRequest {
  scene: ExportScene;
  length: ExportLength;
  sampleRate: number;
}

/** The rates a file may have: the host's table too (host/include/pendalo/host/sound_format.hpp,
 *  `export_rates`), which a test holds to this one. */
export const EXPORT_RATES: readonly number[] = [44100, 48000, 96000];

/** Why a rate is refused, in the host's words. */
export function rateRefusal(rate: number): string {
  const choices = `${EXPORT_RATES.slice(0, -1).join(', ')} or ${EXPORT_RATES[EXPORT_RATES.length - 1]}`;
  return `unknown sample rate ${rate} (${choices})`;
}

/** The longest track made: a length past it is refused rather than rendered for hours. */
export const LONGEST_EXPORT_SECONDS = 4 * 3600;

export type Checked<T> = { ok: true; value: T } | { ok: false; message: string };

/** A scene of one part, open, that starts every ball when `scheme` carries its balls whole. */
export function sceneSource(scheme: PlayScheme, settings: PlaySettings, name = ''): ExportSource {
  return {
    kind: 'scene',
    routine: { name, loop: false, parts: [{ name, scheme, length: { kind: 'open' }, tempo: 100 }] },
    settings,
  };
}

/** The stage's scene as it stands: the balls swinging now swing, under the settings in use. */
export function stageSource(scene: ExportScene): ExportSource {
  const scheme = { tempos: [], balls: scene.entries, practice: null, playingOnly: true };
  return sceneSource(scheme, { ...scene.settings, practice: scene.practice ?? practiceOff() });
}
