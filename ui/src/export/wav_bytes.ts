// A WAV file made in the page, for a browser without the host: 16 or 24 bit PCM, little-endian,
// channels interleaved. The samples are encoded chunk by chunk as they are rendered; the header,
// which needs the length, is made last and put in front.

/** Interleaved PCM of the frames, each sample clamped to [-1, 1] and scaled to the full range. */
export function pcmBytes(channels: readonly Float32Array[], bits: 16 | 24): Uint8Array {
  const n = channels.length;
  const frames = channels[0]?.length ?? 0;
  const width = bits / 8;
  const out = new Uint8Array(frames * n * width);
  const full = 2 ** (bits - 1) - 1;
  let at = 0;
  for (let k = 0; k < frames; k++) {
    for (let c = 0; c < n; c++) {
      const v = Math.max(-1, Math.min(1, channels[c]![k]!));
      const sample = Math.round(v * full);
      out[at++] = sample & 0xff;
      out[at++] = (sample >> 8) & 0xff;
      if (width === 3) out[at++] = (sample >> 16) & 0xff;
    }
  }
  return out;
}

/** The RIFF sizes are 32-bit: the chunk after "RIFF" (36 header bytes and the samples) holds at
 *  most 2^32 - 1 bytes. */
const RIFF_MOST_BYTES = 0xffff_ffff;
const HEADER_AFTER_SIZE = 36;

/** The most frames a WAV of this shape holds; a longer track must be refused before it renders. */
export function wavFrameLimit(channels: number, bits: 16 | 24): number {
  return Math.floor((RIFF_MOST_BYTES - HEADER_AFTER_SIZE) / (channels * (bits / 8)));
}

/** The 44-byte header of a PCM WAV holding `frames` frames. */
export function wavHeader(frames: number, channels: number, sampleRate: number, bits: 16 | 24): Uint8Array {
  // A size past 32 bits would wrap into a header that lies about the file; callers refuse first.
  if (!(frames >= 0 && frames <= wavFrameLimit(channels, bits)))
    throw new RangeError(`a WAV cannot hold ${frames} frames of ${channels} x ${bits} bit`);
  const width = bits / 8;
  const data = frames * channels * width;
  const header = new DataView(new ArrayBuffer(44));
  const text = (at: number, s: string) =>
    [...s].forEach((ch, i) => header.setUint8(at + i, ch.charCodeAt(0)));
  text(0, 'RIFF');
  header.setUint32(4, HEADER_AFTER_SIZE + data, true);
  text(8, 'WAVE');
  text(12, 'fmt ');
  header.setUint32(16, 16, true);
  header.setUint16(20, 1, true);
  header.setUint16(22, channels, true);
  header.setUint32(24, sampleRate, true);
  header.setUint32(28, sampleRate * channels * width, true);
  header.setUint16(32, channels * width, true);
  header.setUint16(34, bits, true);
  text(36, 'data');
  header.setUint32(40, data, true);
  return new Uint8Array(header.buffer);
}
