// An own sound as the voices play it: a recording at a material index past the built-ins, so it
// takes the very path a shipped recording takes (its renderings, envelope, strike bus, limiter
// and the export's strike bank). Only its rate differs: a pitched one is resampled from its own
// root to each note over the grid's whole reach, an unpitched one plays at rate 1 on every note.

import { clamp } from '../../shared/numbers.ts';
import { MATERIAL_COUNT } from '../materials.ts';
import { playbackRate, sampleTable } from '../sample_table.ts';
import { MAX_OWN_SOUNDS } from './own_sound_problem.ts';
import type { OwnRecording } from './prepare_sound.ts';

/** The material index of the first own sound; slot k plays as OWN_FIRST + k. */
export const OWN_FIRST = MATERIAL_COUNT;
/** Material indexes the voices know: the built-ins, then the own sounds' slots. */
export const VOICE_COUNT = OWN_FIRST + MAX_OWN_SOUNDS;
/**
 * The grid spans five octaves, so a root anywhere on it reaches every note: unlike the shipped
 * recordings, whose rates stop at 1.8 where they would sound thin, a player's sound is theirs to
 * stretch.
 */
export const OWN_RATES = { min: 1 / 32, max: 32 } as const;

export function isOwnMaterial(material: number): boolean {
  return Number.isInteger(material) && material >= OWN_FIRST && material < VOICE_COUNT;
}

/** Roots of the buffers made from own sounds; null for an unpitched one. */
const roots = new WeakMap<AudioBuffer, number | null>();

/** An own sound as a buffer at its own rate (the source resamples it to the context's). */
export function ownBuffer(ctx: BaseAudioContext, recording: OwnRecording): AudioBuffer {
  const buffer = ctx.createBuffer(1, Math.max(1, recording.samples.length), recording.rate);
  buffer.getChannelData(0).set(recording.samples);
  roots.set(buffer, recording.root);
  return buffer;
}

/** The rate at which an own sound of root `root` (null: unpitched) sounds `frequency`. */
export function ownRate(frequency: number, root: number | null): number {
  return root === null ? 1 : clamp(frequency / root, OWN_RATES.min, OWN_RATES.max);
}

/** The playback rate that sounds `frequency` from the material's recording. */
export function recordingRate(
  material: number,
  recording: AudioBuffer | undefined,
  frequency: number,
): number {
  const ref = sampleTable[material];
  if (ref) return playbackRate(frequency, ref.root);
  return ownRate(frequency, (recording && roots.get(recording)) ?? null);
}
