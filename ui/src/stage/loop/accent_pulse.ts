// The beat pulse and the accent that the picture and the vibration show, following what the
// sound plays: each beat's level (the ball's own pattern, else the first beat of each bar of the
// schedule's length strong), none accented when the accent style is "off", and no pulse at all
// on a silent beat. The accent colour belongs to the beat the ring is about, the nearest one,
// so it shows as much on the rising half before an accented beat as on the falling half after
// it. Subdivisions glow briefly as the ball passes them. Pure: time comes in as an argument.

import { BeatLevel, beatLevelOf } from '../../music/rhythm.ts';
import type { AccentStyle } from '../scene/services.ts';

export interface AccentPulse {
  /** 0..1: 1 on each beat time, falling off symmetrically before and after it. */
  pulse: number;
  /** The nearest beat is accented (strong or medium): the ring takes the accent colour. */
  accent: boolean;
  /** How strongly: 1 strong, 0.5 medium, 0 none. */
  accentStrength: number;
  /** Index of the last passed beat, or -1 before the first. */
  beat: number;
  /** The last passed beat is accented: reaching it vibrates. */
  beatAccented: boolean;
  /** Vibration for reaching the last passed beat, in ms: 12 strong, 6 medium, else 0. */
  vibrateMs: number;
}

const NONE: AccentPulse = {
  pulse: 0,
  accent: false,
  accentStrength: 0,
  beat: -1,
  beatAccented: false,
  vibrateMs: 0,
};

/** What a level shows once the style is applied: "off" shows no accent, only the pulse. */
function strength(level: BeatLevel, style: AccentStyle): number {
  if (style === 'off') return 0;
  if (level === BeatLevel.Strong) return 1;
  return level === BeatLevel.Medium ? 0.5 : 0;
}

/**
 * The pulse at time t of a swing whose beat 0 falls at `start`, with `barLength` beats per bar
 * (as its schedule has) unless the ball has its own `accents`. The ring rises in the half beat
 * before beat 0 as before any other.
 */
export function accentPulse(
  t: number,
  start: number,
  beatDuration: number,
  barLength: number,
  style: AccentStyle,
  accents: readonly BeatLevel[] | null = null,
): AccentPulse {
  const g = (t - start) / beatDuration;
  if (!(g >= -0.5) || !Number.isFinite(g)) return NONE;
  const nearest = Math.max(0, Math.floor(g + 0.5));
  const beat = Math.floor(g);
  const bar = Number.isFinite(barLength) ? Math.max(1, Math.round(barLength)) : 4;
  const nearLevel = beatLevelOf(accents, nearest, bar);
  const accentStrength = strength(nearLevel, style);
  const beatStrength = beat >= 0 ? strength(beatLevelOf(accents, beat, bar), style) : 0;
  return {
    pulse: nearLevel === BeatLevel.Silent ? 0 : Math.exp(-7 * Math.abs(g - nearest)),
    accent: accentStrength > 0,
    accentStrength,
    beat: Math.max(-1, beat),
    beatAccented: beatStrength > 0,
    vibrateMs: beatStrength === 1 ? 12 : beatStrength > 0 ? 6 : 0,
  };
}

/** Seconds a subdivision's glow lasts on either side of its moment. */
const GLOW_SECONDS = 0.06;

/**
 * 0..1: how brightly the ball glows at t for passing a subdivision (1 at its moment, gone
 * GLOW_SECONDS either side); none on the beats themselves or within a silent beat.
 */
export function subdivisionGlow(
  t: number,
  start: number,
  beatDuration: number,
  subdivision: number,
  barLength: number,
  accents: readonly BeatLevel[] | null = null,
): number {
  if (!(subdivision > 1) || !(beatDuration > 0)) return 0;
  const parts = ((t - start) / beatDuration) * subdivision;
  if (!Number.isFinite(parts) || parts < 0) return 0;
  const nearest = Math.round(parts);
  if (nearest % subdivision === 0) return 0;
  const beat = Math.floor(nearest / subdivision);
  if (beatLevelOf(accents, beat, barLength) === BeatLevel.Silent) return 0;
  const seconds = (Math.abs(parts - nearest) * beatDuration) / subdivision;
  return Math.max(0, 1 - seconds / GLOW_SECONDS);
}
