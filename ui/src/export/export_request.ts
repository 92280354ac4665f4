// What an export renders, as a plain record: a scene (its stored entries and the settings that
// shape its sound), a length, and the sample rate of the file. A scene comes from the stage, a
// saved scheme or a scheme file; it is rendered as the stage would play it after loading it.

import type { AccentStyle } from '../sound/sound_types.ts';
import type { PracticeSettings } from '../store/practice_store.ts';
import type { StoredSceneEntry } from '../store/scene_entries.ts';

export interface ExportSettings {
  musical: boolean;
  /** Beats per bar in musical mode, 1..12. */
  measure: number;
  accent: AccentStyle;
}

export interface ExportScene {
  /** Only entries marked `playing` swing, as after a start of the page. */
  entries: readonly StoredSceneEntry[];
  settings: ExportSettings;
  /** The practice tools it plays under: its count-in before beat 0, the trainer, the gaps. */
  practice?: PracticeSettings;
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

/** The request as it can be rendered, or why not. */
export function checkRequest(request: ExportRequest): Checked<ExportRequest> {
  if (!EXPORT_RATES.includes(request.sampleRate))
    return { ok: false, message: rateRefusal(request.sampleRate) };
  const amount = 'seconds' in request.length ? request.length.seconds : request.length.bars;
  if (!(Number.isFinite(amount) && amount > 0))
    return { ok: false, message: 'the length must be a positive number' };
  if (!request.scene.entries.some((e) => e.playing === true))
    return { ok: false, message: 'no ball swings in this scene' };
  return { ok: true, value: request };
}
