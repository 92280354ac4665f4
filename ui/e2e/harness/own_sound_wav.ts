// Recordings as the page's file pickers take them: mono 16-bit WAV files made from samples, and
// the one a player adds as their own sound and hangs on the first ball.

import type { Page } from 'playwright-core';

/** A mono 16-bit WAV of `samples` (clipped to ±1) at `rate`. */
export function monoWav(samples: Float32Array, rate: number): Buffer {
  const data = Buffer.alloc(samples.length * 2);
  samples.forEach((v, i) => data.writeInt16LE(Math.round(Math.max(-1, Math.min(1, v)) * 32767), 2 * i));
  const head = Buffer.alloc(44);
  head.write('RIFF', 0);
  head.writeUInt32LE(36 + data.length, 4);
  head.write('WAVEfmt ', 8);
  head.writeUInt32LE(16, 16);
  head.writeUInt16LE(1, 20);
  head.writeUInt16LE(1, 22);
  head.writeUInt32LE(rate, 24);
  head.writeUInt32LE(rate * 2, 28);
  head.writeUInt16LE(2, 32);
  head.writeUInt16LE(16, 34);
  head.write('data', 36);
  head.writeUInt32LE(data.length, 40);
  return Buffer.concat([head, data]);
}

const RATE = 48_000;

/** 120 ms of silence, then a tone rising over 3 ms and dying away. */
export function recordingWav(): Buffer {
  const lead = Math.round(0.12 * RATE);
  const samples = new Float32Array(lead + Math.round(0.3 * RATE));
  for (let i = lead; i < samples.length; i++) {
    const t = (i - lead) / RATE;
    samples[i] = 0.6 * Math.min(1, t / 0.003) * Math.exp(-t / 0.06) * Math.sin(2 * Math.PI * 660 * t);
  }
  return monoWav(samples, RATE);
}

/** With the menu open on the Scene tab: adds the recording as "pipe" and gives it to the first ball. */
export async function hangOwnSound(page: Page): Promise<void> {
  await page.setInputFiles('#own-sound-file', {
    name: 'pipe.wav',
    mimeType: 'audio/wav',
    buffer: recordingWav(),
  });
  await page.waitForFunction(
    () => document.getElementById('own-sounds-status')?.textContent === 'Added: pipe',
  );
  await page.selectOption('#scene-grid .card >> nth=0 >> .field-row >> nth=2 >> select', { label: 'pipe' });
}
