// An own sound's id: a digest of its prepared audio, so a stored ball, a scheme file and the
// player's shelf name one recording the same way everywhere, a renamed sound keeps its balls, and
// the same audio brought in twice is one sound.

/** Two 32-bit FNV-1a digests of different seeds over the rate and the samples' bytes. */
export function soundId(rate: number, samples: Float32Array): string {
  const bytes = new Uint8Array(samples.buffer, samples.byteOffset, samples.byteLength);
  let a = 0x811c9dc5 ^ (rate >>> 0);
  let b = 0x01000193 ^ Math.imul(rate >>> 0, 0x9e3779b1);
  for (const byte of bytes) {
    a = Math.imul(a ^ byte, 0x01000193);
    b = Math.imul(b ^ byte, 0x5bd1e995);
  }
  return (a >>> 0).toString(36).padStart(7, '0') + (b >>> 0).toString(36).padStart(7, '0');
}
