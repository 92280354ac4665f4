// The beat pulse and the accent that the picture and the vibration show, following what the
// sound plays: the first beat of each bar of the schedule's length is accented, and none is
// when the accent style is "off". The accent colour belongs to the beat the ring is about, the
// nearest one, so it shows as much on the rising half before an accented beat as on the
// falling half after it. Pure: time comes in as an argument.

import type { AccentStyle } from '../scene/services.ts';

export interface AccentPulse {
  /** 0..1: 1 on each beat time, falling off symmetrically before and after it. */
  pulse: number;
  /** The nearest beat is accented: the ring takes the accent colour. */
  accent: boolean;
  /** Index of the last passed beat, or -1 before the first. */
  beat: number;
  /** The last passed beat is accented: reaching it vibrates. */
  beatAccented: boolean;
}

const NONE: AccentPulse = { pulse: 0, accent: false, beat: -1, beatAccented: false };

function accented(beat: number, barLength: number, style: AccentStyle): boolean {
  return style !== 'off' && beat >= 0 && beat % barLength === 0;
}

/**
 * The pulse at time t of a swing whose beat 0 falls at `start`, with `barLength` beats per
 * bar (as its schedule has). The ring rises in the half beat before beat 0 as before any other.
 */
export function accentPulse(
  t: number,
  start: number,
  beatDuration: number,
  barLength: number,
  style: AccentStyle,
): AccentPulse {
  const g = (t - start) / beatDuration;
  if (!(g >= -0.5) || !Number.isFinite(g)) return NONE;
  const nearest = Math.max(0, Math.floor(g + 0.5));
  const beat = Math.floor(g);
  const bar = Number.isFinite(barLength) ? Math.max(1, Math.round(barLength)) : 4;
  return {
    pulse: Math.exp(-7 * Math.abs(g - nearest)),
    accent: accented(nearest, bar, style),
    beat: Math.max(-1, beat),
    beatAccented: accented(beat, bar, style),
  };
}
