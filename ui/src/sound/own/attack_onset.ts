// Where a recording's attack begins. A fixed threshold on the samples would start a soft swell
// late and a recording with hum or hiss before it at the first grain of noise, so the onset is
// read from the energy envelope instead: the recording's noise floor is measured before its
// loudest moment, and the attack is the rise from that floor towards the peak, followed back to
// where it leaves the floor. Pure: samples in, a sample index out.

/** Envelope hop, seconds: fine enough that the last step to the sample is within one window. */
const HOP = 0.001;
/** Share of the windows before the attack at or below the floor: hiss fluctuates, its quiet part does not. */
const FLOOR_QUANTILE = 0.2;
/** The attack is confirmed where the envelope first reaches halfway to the peak. */
const CONFIRM = 0.5;
/** It began where the envelope last stood within this share of the rise above the floor... */
const LEAVE = 0.01;
/** ...and above this multiple of the floor, so noise at the floor's level never counts as a rise. */
const FLOOR_MARGIN = 2;
/** A single sample counts as the attack's first once it stands this far above the floor's RMS. */
const SAMPLE_MARGIN = 4;

function envelope(samples: Float32Array, hop: number): Float64Array {
  const windows = Math.ceil(samples.length / hop);
  const env = new Float64Array(windows);
  for (let w = 0; w < windows; w++) {
    const end = Math.min(samples.length, (w + 1) * hop);
    let sum = 0;
    for (let i = w * hop; i < end; i++) sum += samples[i]! * samples[i]!;
    env[w] = Math.sqrt(sum / (end - w * hop));
  }
  return env;
}

function quantile(values: Float64Array, q: number): number {
  if (values.length === 0) return 0;
  const sorted = Float64Array.from(values).sort();
  return sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))]!;
}

/**
 * The index of the attack's first sample in mono `samples` at `rate`, or null when nothing rises
 * above the floor (silence).
 */
export function attackOnset(samples: Float32Array, rate: number): number | null {
  const hop = Math.max(1, Math.round(rate * HOP));
  const env = envelope(samples, hop);
  let peak = 0;
  for (const level of env) peak = Math.max(peak, level);
  if (!(peak > 0)) return null;
  // The attack is confirmed where the envelope first reaches halfway to the peak; whatever
  // comes before it is the floor and the rise out of it.
  let confirmed = 0;
  while (env[confirmed]! < CONFIRM * peak) confirmed++;
  const floor = quantile(env.subarray(0, confirmed), FLOOR_QUANTILE);
  if (peak <= floor * FLOOR_MARGIN) return null;
  // Back from the confirmed rise to the last window still at the floor.
  const leave = Math.max(floor * FLOOR_MARGIN, floor + LEAVE * (peak - floor));
  let first = confirmed;
  while (first > 0 && env[first - 1]! > leave) first--;
  // The window before the rise may hold its first samples: the sample step looks there too.
  const from = Math.max(0, first - 1) * hop;
  const to = Math.min(samples.length, (confirmed + 1) * hop);
  const level = Math.max(leave, floor * SAMPLE_MARGIN);
  for (let i = from; i < to; i++) if (Math.abs(samples[i]!) > level) return i;
  return first * hop;
}
