// The note a pitched recording sounds, when the player names none: the period that best repeats
// in the body of the sound just after its attack (normalised autocorrelation), refined between
// samples. A recording with no period (a drum, a word) gives none and is played unpitched.

/** Skipped after the attack, whose noise repeats nothing. */
const SKIP = 0.02;
/** Read for the period: enough cycles of the lowest note. */
const SPAN = 0.2;
/** The grid's reach, with room for a root a little outside it. */
const LOWEST = 50;
const HIGHEST = 2400;
/** Below this a repetition is chance. */
const CLEAR = 0.8;
/** A shorter period this close to the best one wins, so an octave below is never chosen. */
const NEAR_BEST = 0.97;

function correlation(x: Float32Array, lag: number, length: number): number {
  let cross = 0;
  let a = 0;
  let b = 0;
  for (let i = 0; i < length; i++) {
    cross += x[i]! * x[i + lag]!;
    a += x[i]! * x[i]!;
    b += x[i + lag]! * x[i + lag]!;
  }
  return a > 0 && b > 0 ? cross / Math.sqrt(a * b) : 0;
}

/** Rates above this are read at a fraction of their samples: the search costs lags times samples. */
const READ_RATE = 48_000;

/** Every `step` samples averaged to one, a plain low-pass before the decimation. */
function decimated(samples: Float32Array, step: number): Float32Array {
  if (step <= 1) return samples;
  const out = new Float32Array(Math.floor(samples.length / step));
  for (let i = 0; i < out.length; i++) {
    let sum = 0;
    for (let k = 0; k < step; k++) sum += samples[i * step + k]!;
    out[i] = sum / step;
  }
  return out;
}

/** Hz of the recording's root (its attack at sample 0), or null when it has no clear pitch. */
export function estimateRoot(samples: Float32Array, sampleRate: number): number | null {
  const step = Math.max(1, Math.floor(sampleRate / READ_RATE));
  const rate = sampleRate / step;
  const span = samples.subarray(Math.round(SKIP * sampleRate), Math.round((SKIP + SPAN) * sampleRate));
  const body = decimated(span, step);
  const minLag = Math.floor(rate / HIGHEST);
  const maxLag = Math.ceil(rate / LOWEST);
  const length = body.length - maxLag - 1;
  if (length < maxLag) return null;
  const scores = new Float64Array(maxLag + 2);
  for (let lag = minLag; lag <= maxLag + 1; lag++) scores[lag] = correlation(body, lag, length);
  let best = 0;
  for (let lag = minLag + 1; lag <= maxLag; lag++) if (scores[lag]! > best) best = scores[lag]!;
  if (best < CLEAR) return null;
  for (let lag = minLag + 1; lag <= maxLag; lag++) {
    const [before, here, after] = [scores[lag - 1]!, scores[lag]!, scores[lag + 1]!];
    if (here < NEAR_BEST * best || here < before || here < after) continue;
    // A parabola through the peak and its neighbours finds the period between samples.
    const bend = before - 2 * here + after;
    const shift = bend < 0 ? (0.5 * (before - after)) / bend : 0;
    return rate / (lag + shift);
  }
  return null;
}
