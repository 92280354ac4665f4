// A recording a player might add as their own sound, as the file picker hands it to the page.

const RATE = 48_000;

/** A mono 16-bit WAV: 120 ms of silence, then a tone rising over 3 ms and dying away. */
export function recordingWav(): Buffer {
  const lead = Math.round(0.12 * RATE);
  const frames = lead + Math.round(0.3 * RATE);
  const data = Buffer.alloc(frames * 2);
  for (let i = lead; i < frames; i++) {
    const t = (i - lead) / RATE;
    const v = 0.6 * Math.min(1, t / 0.003) * Math.exp(-t / 0.06) * Math.sin(2 * Math.PI * 660 * t);
    data.writeInt16LE(Math.round(v * 32767), i * 2);
  }
  const head = Buffer.alloc(44);
  head.write('RIFF', 0);
  head.writeUInt32LE(36 + data.length, 4);
  head.write('WAVEfmt ', 8);
  head.writeUInt32LE(16, 16);
  head.writeUInt16LE(1, 20);
  head.writeUInt16LE(1, 22);
  head.writeUInt32LE(RATE, 24);
  head.writeUInt32LE(RATE * 2, 28);
  head.writeUInt16LE(2, 32);
  head.writeUInt16LE(16, 34);
  head.write('data', 36);
  head.writeUInt32LE(data.length, 40);
  return Buffer.concat([head, data]);
}
