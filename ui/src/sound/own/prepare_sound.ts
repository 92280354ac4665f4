// A decoded recording made into an own sound: one channel, its attack at sample 0, at most
// KEPT_SECONDS with a short fade, at the built-in materials' level. Pure, over plain arrays, so
// the same file prepares to the same samples live, in an export and in a test.

import { attackOnset } from './attack_onset.ts';
import { foldToMono } from './fold_mono.ts';
import { KEPT_SECONDS, MAX_SECONDS, refused, type Prepared } from './own_sound_problem.ts';
import { estimateRoot } from './root_estimate.ts';

/** A prepared own sound: what is stored and what the voices play. */
export interface OwnRecording {
  /** Samples per second, the file's own. */
  readonly rate: number;
  /** Mono, the attack at index 0. */
  readonly samples: Float32Array<ArrayBuffer>;
  /** Hz it sounds at rate 1 when pitched; null plays it alike on every note. */
  readonly root: number | null;
}

/** The player's word on pitch: a named root in Hz, 'estimate' to have it found, or 'unpitched'. */
export type PitchChoice = number | 'estimate' | 'unpitched';

/** The shipped recordings peak at 0.93 to 0.97. */
export const BUILT_IN_PEAK = 0.95;
/** The loudest shipped recording (Gong) over its first 300 ms: a held sound is brought down to it. */
export const LOUDEST_BUILT_IN_RMS = 0.41;
const BODY_SECONDS = 0.3;
/** Below -80 dBFS at its loudest a file holds nothing a player meant to hear. */
const SILENT_PEAK = 1e-4;
/** Long enough to end without a click, short enough to leave a drum's tail alone. */
export const FADE_SECONDS = 0.01;

function peakOf(samples: Float32Array): number {
  let peak = 0;
  for (const v of samples) peak = Math.max(peak, Math.abs(v));
  return peak;
}

function rmsOf(samples: Float32Array): number {
  let sum = 0;
  for (const v of samples) sum += v * v;
  return samples.length > 0 ? Math.sqrt(sum / samples.length) : 0;
}

/** The gain that matches the built-ins: their peak, and no louder a body than the loudest. */
export function matchingGain(samples: Float32Array, rate: number): number {
  const peak = peakOf(samples);
  if (!(peak > 0)) return 0;
  const gain = BUILT_IN_PEAK / peak;
  const body = rmsOf(samples.subarray(0, Math.round(BODY_SECONDS * rate))) * gain;
  return body > LOUDEST_BUILT_IN_RMS ? gain * (LOUDEST_BUILT_IN_RMS / body) : gain;
}

/** Scales in place and fades the last FADE_SECONDS (or all of a shorter sound) to silence. */
function levelAndFade(samples: Float32Array, gain: number, rate: number): void {
  const fade = Math.min(samples.length, Math.max(1, Math.round(FADE_SECONDS * rate)));
  const start = samples.length - fade;
  for (let i = 0; i < samples.length; i++) {
    const ramp = i < start ? 1 : (samples.length - i) / (fade + 1);
    samples[i] = samples[i]! * gain * ramp;
  }
}

/** Decoded channels at `rate` as an own sound, or why not. */
export function prepareSound(
  channels: readonly Float32Array[],
  rate: number,
  pitch: PitchChoice,
): Prepared<OwnRecording> {
  if (!(rate > 0) || channels.length === 0) return refused('decoder');
  const mono = foldToMono(channels);
  if (mono.length > MAX_SECONDS * rate) return refused('tooLong');
  if (peakOf(mono) < SILENT_PEAK) return refused('silent');
  const onset = attackOnset(mono, rate);
  if (onset === null) return refused('silent');
  const samples = mono.slice(onset, onset + Math.round(KEPT_SECONDS * rate));
  const gain = matchingGain(samples, rate);
  if (!(gain > 0) || !Number.isFinite(gain)) return refused('silent');
  levelAndFade(samples, gain, rate);
  const root = pitch === 'unpitched' ? null : pitch === 'estimate' ? estimateRoot(samples, rate) : pitch;
  return { ok: true, value: { rate, samples, root: root !== null && root > 0 ? root : null } };
}
