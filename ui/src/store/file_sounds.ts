// The player's own sounds a `.pendalo` file carries, so a shared scheme sounds the same on
// another machine. Each is the prepared audio itself, as the shelf keeps it: its 32-bit float
// samples (little-endian, base64), since the sound's id is a digest of exactly those samples and
// any coarser form would make the same sound a different one on the way back. A file's entry
// comes from anywhere, so each is checked, and one that fails is left out: the balls naming it
// play their built-in `material`, as they do wherever a sound is missing.

import { base64, bytesFromBase64 } from '../shared/base64.ts';
import { KEPT_SECONDS, MAX_OWN_SOUNDS } from '../sound/own/own_sound_problem.ts';
import type { OwnRecording } from '../sound/own/prepare_sound.ts';
import { readSoundId } from './scene_entries.ts';
import { isFiniteNumber, isRecord } from './storage_access.ts';

/** The rates a carried sound may have: the lowest and highest an audio context runs at here. */
export const FILE_SOUND_MIN_RATE = 8000;
export const FILE_SOUND_MAX_RATE = 192000;

/** The base64 text of the longest sound at the highest rate: four bytes a sample. */
const MAX_SAMPLES_TEXT = Math.ceil((KEPT_SECONDS * FILE_SOUND_MAX_RATE * 4) / 3) * 4;
/** A sound's other fields and its JSON punctuation, with room for a name of escapes. */
const SOUND_FIELDS_TEXT = 512;
/** What a file may carry beyond its balls: twelve of the longest sounds. */
export const FILE_SOUNDS_MAX_BYTES = MAX_OWN_SOUNDS * (MAX_SAMPLES_TEXT + SOUND_FIELDS_TEXT);

export interface FileSound {
  /** The id the file's balls name it by (a digest made elsewhere; this page makes its own). */
  readonly id: string;
  /** Trimmed; empty when the file gave none (the importer names it). */
  readonly name: string;
  readonly recording: OwnRecording;
}

/** The `sounds` field: one record each, samples as base64 of their little-endian float32. */
export function fileSoundsField(sounds: readonly FileSound[]): unknown[] {
  return sounds.map(({ id, name, recording }) => {
    const { rate, samples, root } = recording;
    const bytes = new Uint8Array(samples.length * 4);
    const view = new DataView(bytes.buffer);
    for (let i = 0; i < samples.length; i++) view.setFloat32(i * 4, samples[i]!, true);
    return { id, name, rate, root, samples: base64(bytes) };
  });
}

/** Samples decoded from their text, or null when any is missing, not finite or past full scale. */
function samplesFrom(value: unknown, rate: number): Float32Array<ArrayBuffer> | null {
  if (typeof value !== 'string' || value.length > MAX_SAMPLES_TEXT) return null;
  const bytes = bytesFromBase64(value);
  if (!bytes || bytes.length === 0 || bytes.length % 4 !== 0) return null;
  const count = bytes.length / 4;
  if (count > Math.round(KEPT_SECONDS * rate)) return null;
  const view = new DataView(bytes.buffer);
  const samples = new Float32Array(count);
  for (let i = 0; i < count; i++) {
    const s = view.getFloat32(i * 4, true);
    // A prepared sound peaks at 0.95; anything louder was not made by this program.
    if (!(Math.abs(s) <= 1)) return null;
    samples[i] = s;
  }
  return samples;
}

function soundFrom(value: unknown): FileSound | null {
  if (!isRecord(value)) return null;
  const id = readSoundId(value.id);
  const { rate, root } = value;
  if (id === undefined || !Number.isInteger(rate)) return null;
  if ((rate as number) < FILE_SOUND_MIN_RATE || (rate as number) > FILE_SOUND_MAX_RATE) return null;
  if (root !== null && !(isFiniteNumber(root) && root > 0)) return null;
  const samples = samplesFrom(value.samples, rate as number);
  if (!samples) return null;
  const name = typeof value.name === 'string' ? value.name.trim() : '';
  return { id, name, recording: { rate: rate as number, samples, root: root as number | null } };
}

/** The file's usable sounds: each checked, the first of an id kept, at most twelve. */
export function readFileSounds(value: unknown): FileSound[] {
  if (!Array.isArray(value)) return [];
  const sounds: FileSound[] = [];
  for (const element of value.slice(0, MAX_OWN_SOUNDS)) {
    const sound = soundFrom(element);
    if (sound && !sounds.some((s) => s.id === sound.id)) sounds.push(sound);
  }
  return sounds;
}
