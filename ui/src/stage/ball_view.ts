// The per-frame drawing record of one ball, and the beat pulse that the frame loop derives from
// the scene clock. Pure functions; the frame loop fills the records, the renderer reads them.

export interface BallView {
  x: number;
  y: number;
  radius: number;
  pivotX: number;
  pivotY: number;
  thread: number;
  notation: boolean;
  bpm: number;
  pulse: number;
  accent: boolean;
  deleting: boolean;
  tear: number;
  material: number;
  /** Tone name in the current language. */
  note: string;
  materialName: string;
  seq: number;
  vx: number;
  vy: number;
  toneIndex: number;
  showTones: boolean;
}

export interface BeatPulse {
  pulse: number;
  accent: boolean;
  /** Index of the last passed beat, or -1 before the first. */
  beat: number;
}

const NO_PULSE: BeatPulse = { pulse: 0, accent: false, beat: -1 };

/**
 * The ring's strength at time t for a swing whose beat 0 is at `start`: 1 on every beat,
 * falling off symmetrically on both sides. The picture accents every fourth beat of the swing.
 */
export function beatPulse(t: number, start: number, beatDuration: number): BeatPulse {
  const g = (t - start) / beatDuration;
  const k = Math.floor(g);
  if (!(k >= 0)) return NO_PULSE;
  const f = g - k;
  return { pulse: Math.exp(-7 * Math.min(f, 1 - f)), accent: k % 4 === 0, beat: k };
}
