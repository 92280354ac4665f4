// Small recordings made on the spot, each with its attack at a known sample.

export const RATE = 48_000;
export const LEAD = 0.12;
export const LEAD_FRAMES = Math.round(LEAD * RATE);

/** The same numbers every run. */
export function seeded(seed: number): () => number {
  let state = seed >>> 0;
  return () => {
    state = (Math.imul(state, 1664525) + 1013904223) >>> 0;
    return state / 2 ** 32;
  };
}

function frames(seconds: number, rate = RATE): Float32Array {
  return new Float32Array(Math.round(seconds * rate));
}

/** A single full sample after the lead, then a short decaying ring. */
export function click(rate = RATE): Float32Array {
  const x = frames(0.5, rate);
  const at = Math.round(LEAD * rate);
  x[at] = 0.9;
  for (let i = 1; i < rate * 0.01; i++) x[at + i] = 0.5 * Math.exp(-i / (rate * 0.002)) * Math.sin(i * 0.3);
  return x;
}

/** A tone of a few harmonics whose level rises linearly over `rise` seconds from the lead. */
export function swell(frequency = 440, rise = 0.04, rate = RATE, seconds = 1): Float32Array {
  const x = frames(seconds, rate);
  const at = Math.round(LEAD * rate);
  for (let i = at; i < x.length; i++) {
    const t = (i - at) / rate;
    const level = Math.min(1, t / rise) * Math.exp(-t / 0.6);
    const phase = 2 * Math.PI * frequency * t;
    x[i] = 0.5 * level * (Math.sin(phase) + 0.4 * Math.sin(2 * phase) + 0.2 * Math.sin(3 * phase));
  }
  return x;
}

/** Hiss at -40 dB from the start, a struck tone at `attack` seconds. */
export function noisyAttack(attack = 0.2): Float32Array {
  const random = seeded(7);
  const x = frames(0.8);
  const at = Math.round(attack * RATE);
  for (let i = 0; i < x.length; i++) x[i] = 0.01 * (2 * random() - 1);
  for (let i = at; i < x.length; i++) {
    const t = (i - at) / RATE;
    x[i]! += 0.8 * Math.exp(-t / 0.15) * Math.sin(2 * Math.PI * 330 * t);
  }
  return x;
}

/** A spoken "sa": a soft fricative rising from the lead, then a louder voiced vowel. */
export function word(): Float32Array {
  const random = seeded(3);
  const x = frames(0.7);
  const vowel = LEAD_FRAMES + Math.round(0.08 * RATE);
  for (let i = LEAD_FRAMES; i < vowel; i++) {
    const t = (i - LEAD_FRAMES) / RATE;
    x[i] = 0.12 * Math.min(1, t / 0.02) * (2 * random() - 1);
  }
  for (let i = vowel; i < x.length; i++) {
    const t = (i - vowel) / RATE;
    const level = Math.min(1, t / 0.015) * Math.exp(-t / 0.3);
    let v = 0;
    for (let h = 1; h <= 6; h++) v += Math.sin(2 * Math.PI * 140 * h * t) / h;
    x[i] = 0.5 * level * v;
  }
  return x;
}
