import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { isWholeWav } from '../../src/sound/wav_check.ts';

interface Chunk {
  id: string;
  body: Uint8Array;
  size?: number;
}

function fmt(format: number, channels: number, bits: number): Chunk {
  const body = new DataView(new ArrayBuffer(16));
  body.setUint16(0, format, true);
  body.setUint16(2, channels, true);
  body.setUint32(4, 44100, true);
  body.setUint32(8, (44100 * channels * bits) / 8, true);
  body.setUint16(12, (channels * bits) / 8, true);
  body.setUint16(14, bits, true);
  return { id: 'fmt ', body: new Uint8Array(body.buffer) };
}

const data = (bytes: number, size?: number): Chunk => ({ id: 'data', body: new Uint8Array(bytes), size });

function wav(...chunks: Chunk[]): ArrayBuffer {
  const parts = chunks
    .map(({ id, body, size }) => {
      const head = new DataView(new ArrayBuffer(8));
      for (let i = 0; i < 4; i++) head.setUint8(i, id.charCodeAt(i));
      head.setUint32(4, size ?? body.length, true);
      const pad = body.length & 1 ? [0] : [];
      return [...new Uint8Array(head.buffer), ...body, ...pad];
    })
    .flat();
  const riff = new DataView(new ArrayBuffer(12));
  [...'RIFF'].forEach((c, i) => riff.setUint8(i, c.charCodeAt(0)));
  riff.setUint32(4, 4 + parts.length, true);
  [...'WAVE'].forEach((c, i) => riff.setUint8(8 + i, c.charCodeAt(0)));
  return new Uint8Array([...new Uint8Array(riff.buffer), ...parts]).buffer;
}

const text = (id: string, words: string): Chunk => ({ id, body: new TextEncoder().encode(words) });

describe('isWholeWav', () => {
  test('accepts integer PCM and float data, mono and stereo, with unknown chunks skipped', () => {
    const cases: [string, ArrayBuffer][] = [
      ['16-bit stereo', wav(fmt(1, 2, 16), data(400))],
      ['16-bit mono', wav(fmt(1, 1, 16), data(400))],
      ['24-bit', wav(fmt(1, 2, 24), data(600))],
      ['32-bit float stereo', wav(fmt(3, 2, 32), data(800))],
      [
        'text chunks before and after the format, odd length padded',
        wav(text('LIST', 'made'), fmt(1, 2, 16), text('ICMT', 'odd'), data(400)),
      ],
    ];
    for (const [name, bytes] of cases) assert.equal(isWholeWav(bytes), true, name);
  });

  test('accepts every recording the page ships', () => {
    for (const name of [
      'woodblock',
      'bell',
      'triangle',
      'deep-bell',
      'marimba',
      'cowbell',
      'timpani',
      'gong',
    ]) {
      const file = readFileSync(new URL(`../../../samples/${name}.wav`, import.meta.url));
      assert.equal(
        isWholeWav(file.buffer.slice(file.byteOffset, file.byteOffset + file.byteLength)),
        true,
        name,
      );
    }
  });

  test('rejects what is not a whole, playable WAV', () => {
    const whole = wav(fmt(1, 2, 16), data(400));
    const cases: [string, ArrayBuffer][] = [
      ['empty', new ArrayBuffer(0)],
      ['a page of HTML', new TextEncoder().encode('<!doctype html><html></html>').buffer],
      ['cut inside the data', whole.slice(0, whole.byteLength - 10)],
      ['cut after the format chunk', whole.slice(0, 36)],
      ['no format chunk', wav(data(400))],
      ['data before the format', wav(data(400), fmt(1, 2, 16))],
      ['compressed (ADPCM)', wav(fmt(2, 2, 4), data(400))],
      ['no channels', wav(fmt(1, 0, 16), data(400))],
      ['float of 16 bits', wav(fmt(3, 2, 16), data(400))],
      ['empty data', wav(fmt(1, 2, 16), data(0))],
      ['a chunk claiming more than the file', wav(fmt(1, 2, 16), data(10, 0xffffffff))],
      [
        'RIFF of another kind',
        (() => {
          const b = wav(fmt(1, 2, 16), data(4));
          new Uint8Array(b).set([65, 86, 73, 32], 8);
          return b;
        })(),
      ],
    ];
    for (const [name, bytes] of cases) assert.equal(isWholeWav(bytes), false, name);
  });
});
