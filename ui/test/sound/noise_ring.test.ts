import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { createNoise } from '../../src/sound/noise.ts';
import { ringLength } from '../../src/sound/sound_engine.ts';

// Just enough of a context to make a buffer.
function fakeContext(sampleRate: number) {
  return {
    sampleRate,
    createBuffer(_channels: number, frames: number) {
      const data = new Float32Array(frames);
      return { length: frames, getChannelData: () => data };
    },
  } as unknown as BaseAudioContext;
}

describe('the noise burst', () => {
  test('lasts 10 ms at the usual rates', () => {
    for (const [rate, frames] of [
      [44100, 441],
      [48000, 480],
      [22050, 221],
    ]) {
      assert.equal(createNoise(fakeContext(rate!)).length, frames, `${rate} Hz`);
    }
  });

  test('fades each fresh random value by the cube of what is left', () => {
    let draws = 0;
    const data = createNoise(fakeContext(44100), () => (draws++ % 2 ? 0 : 1)).getChannelData(0);
    assert.equal(draws, 441);
    for (const i of [0, 1, 100, 440]) {
      const u = i % 2 ? -1 : 1;
      assert.ok(Math.abs(data[i]! - u * (1 - i / 441) ** 3) < 1e-6, `frame ${i}`);
    }
  });
});

describe('ringLength', () => {
  test('is 2.2 beats within 0.25..7 s', () => {
    for (const [bpm, seconds] of [
      [300, 0.44],
      [60, 2.2],
      [20, 6.6],
      [18.85, 7],
      [1, 7],
    ]) {
      assert.ok(Math.abs(ringLength(60 / bpm!) - seconds!) < 1e-9, `${bpm} bpm`);
    }
    assert.equal(ringLength(0.05), 0.25);
  });
});
