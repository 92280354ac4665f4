// The ranges a player's values live in, one home each: every reader, field and clamp uses these.

import { clamp, clampIndex } from './numbers.ts';

/** Tempo in beats per minute: 1 hanging straight down, 300 at the widest swing. */
export const TEMPO_MIN = 1;
export const TEMPO_MAX = 300;

/** Beats per bar in musical mode; outside it a bar is always the default. */
export const BAR_LENGTH_MIN = 1;
export const BAR_LENGTH_MAX = 12;
export const BAR_LENGTH_DEFAULT = 4;

/** The sound offset in ms: how much later the picture is drawn than the sound is heard. */
export const SOUND_OFFSET_MIN = -250;
export const SOUND_OFFSET_MAX = 250;
export const SOUND_OFFSET_STEP = 5;

/** A tempo kept within range, fractions and all; NaN passes through as `clamp` lets it. */
export function clampTempo(tempo: number): number {
  return clamp(tempo, TEMPO_MIN, TEMPO_MAX);
}

/** A whole tempo: rounded halves upward and clamped; anything not a finite number gives 1. */
export function clampWholeTempo(value: unknown): number {
  return clampIndex(value, TEMPO_MIN, TEMPO_MAX, TEMPO_MIN);
}

/** A whole bar length; anything not a finite number gives the default. */
export function clampBarLength(value: unknown): number {
  return clampIndex(value, BAR_LENGTH_MIN, BAR_LENGTH_MAX, BAR_LENGTH_DEFAULT);
}

/** A whole number of ms within ±250; anything not a finite number gives 0, no offset. */
export function clampSoundOffset(value: unknown): number {
  return clampIndex(value, SOUND_OFFSET_MIN, SOUND_OFFSET_MAX, 0);
}
