// The master's fallback where audio worklets are missing: a fixed curve that passes everything
// up to the limiter's ceiling unchanged and bends what is louder smoothly towards -0.3 dBFS, so
// the device never receives a clipped sample. It acts on each sample alone, without look-ahead,
// so unlike the limiter it distorts what it bends; it is the floor, not the plan.

/** Magnitudes up to here pass unchanged. */
export const SOFT_KNEE = 10 ** (-1 / 20);
/** The curve approaches this and never reaches it. */
export const SOFT_TOP = 10 ** (-0.3 / 20);
/** Inputs are scaled down by this before the curve (whose domain is -1..1), so up to +24 dBFS bends smoothly. */
export const SOFT_RANGE = 16;
const POINTS = 4097;

/** The bent magnitude of one sample. */
export function softCeiling(x: number): number {
  if (Number.isNaN(x)) return 0;
  const size = Math.abs(x);
  if (size <= SOFT_KNEE) return x;
  const span = SOFT_TOP - SOFT_KNEE;
  return Math.sign(x) * (SOFT_KNEE + span * Math.tanh((size - SOFT_KNEE) / span));
}

/** The curve for a WaveShaperNode fed with the input divided by SOFT_RANGE. */
export function softCeilingCurve(): Float32Array<ArrayBuffer> {
  const curve = new Float32Array(POINTS);
  for (let k = 0; k < POINTS; k++) curve[k] = softCeiling(SOFT_RANGE * ((2 * k) / (POINTS - 1) - 1));
  return curve;
}
