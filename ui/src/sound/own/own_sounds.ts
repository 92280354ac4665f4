// The player's own sounds as the engine holds them: a slot each, its buffer at the material
// index OWN_FIRST + slot, found by the sound's id.

import { MAX_OWN_SOUNDS } from './own_sound_problem.ts';
import { OWN_FIRST, ownBuffer } from './own_voice.ts';
import type { OwnRecording } from './prepare_sound.ts';

/** An own sound as the page keeps it. */
export interface OwnSound {
  /** Stable for the sound's life: what a stored ball names. */
  readonly id: string;
  readonly name: string;
  readonly recording: OwnRecording;
}

/** Buffers by slot, and each sound's material index by its id. */
export function withOwnSounds(
  ctx: BaseAudioContext,
  sounds: readonly (OwnSound | null)[],
): { buffers: (AudioBuffer | null)[]; materials: Map<string, number> } {
  const materials = new Map<string, number>();
  const buffers = sounds.slice(0, MAX_OWN_SOUNDS).map((sound, slot) => {
    if (!sound || materials.has(sound.id)) return null;
    materials.set(sound.id, OWN_FIRST + slot);
    return ownBuffer(ctx, sound.recording);
  });
  return { buffers, materials };
}
