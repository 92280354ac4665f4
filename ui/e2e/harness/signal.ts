// Small measurements on recorded audio, used in the page (where the samples are) and in Node.

/** The first frame in [from, to) where the signal breaks from a straight line by more than
 *  `threshold`: a strike's step stands out; the smooth tails of ringing notes do not. -1 if none. */
export function firstOnset(x: ArrayLike<number>, from: number, to: number, threshold: number): number {
  const end = Math.min(to, x.length);
  for (let k = Math.max(2, from); k < end; k++) {
    if (Math.abs(x[k]! - 2 * x[k - 1]! + x[k - 2]!) > threshold) return k;
  }
  return -1;
}

/** Every onset in [from, to), at least `gap` frames apart. */
export function onsets(
  x: ArrayLike<number>,
  from: number,
  to: number,
  threshold: number,
  gap: number,
): number[] {
  const found: number[] = [];
  for (let k = firstOnset(x, from, to, threshold); k >= 0; k = firstOnset(x, k + gap, to, threshold))
    found.push(k);
  return found;
}

export function peakAbs(x: ArrayLike<number>, from: number, to: number): number {
  let peak = 0;
  for (let k = Math.max(0, from); k < Math.min(to, x.length); k++) peak = Math.max(peak, Math.abs(x[k]!));
  return peak;
}

/** Amplitude of the sine at `frequency` in `length` frames from `from` (Hann window). */
export function toneAmplitude(
  x: ArrayLike<number>,
  from: number,
  length: number,
  frequency: number,
  sampleRate: number,
): number {
  let re = 0;
  let im = 0;
  let weight = 0;
  for (let i = 0; i < length; i++) {
    const w = 0.5 - 0.5 * Math.cos((2 * Math.PI * i) / (length - 1));
    const phase = (2 * Math.PI * frequency * i) / sampleRate;
    const v = (x[from + i] ?? 0) * w;
    re += v * Math.cos(phase);
    im -= v * Math.sin(phase);
    weight += w;
  }
  return (2 * Math.hypot(re, im)) / weight;
}

/**
 * Where `template` (a strike's first moments) lies in `x` near frame `around`, to a fraction of a
 * frame: the lag within ±`reach` of greatest correlation, refined by a parabola through its
 * neighbours. Null where the correlation peaks at the edge of the reach (nothing like it there).
 */
export function correlatedOnset(
  x: ArrayLike<number>,
  around: number,
  template: ArrayLike<number>,
  reach: number,
): number | null {
  const correlation = (lag: number) => {
    let sum = 0;
    for (let n = 0; n < template.length; n++) sum += template[n]! * (x[around + lag + n] ?? 0);
    return sum;
  };
  const values: number[] = [];
  for (let lag = -reach; lag <= reach; lag++) values.push(correlation(lag));
  const best = values.indexOf(Math.max(...values));
  if (best === 0 || best === values.length - 1) return null;
  const [a, b, c] = [values[best - 1]!, values[best]!, values[best + 1]!];
  const bend = a - 2 * b + c;
  return around + best - reach + (bend < 0 ? (0.5 * (a - c)) / bend : 0);
}
