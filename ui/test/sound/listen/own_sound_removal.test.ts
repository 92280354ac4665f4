import { before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { loadCore } from '../../core/load_core.ts';
import {
  OwnSoundRemoval,
  type OwnSoundExports,
  type PlayerOnset,
} from '../../../src/sound/listen/own_sound_removal.ts';

const RATE = 48000;
const ROUND_TRIP = 3000; // samples from the program's output back to its microphone

let exports: OwnSoundExports;
before(async () => {
  exports = (await loadCore()) as unknown as OwnSoundExports;
});

// Eight seconds of a strike every half second, and the microphone hearing it come back at a
// round trip, with a player's clap at 5.13 s, between two strikes.
function take(): { played: Float32Array; mic: Float32Array; clap: number } {
  const played = new Float32Array(8 * RATE);
  const mic = new Float32Array(played.length);
  for (let beat = 0.3; beat < 7.7; beat += 0.5) {
    const start = Math.round(beat * RATE);
    for (let i = 0; i < 0.2 * RATE; ++i) {
      const t = i / RATE;
      played[start + i]! += 0.4 * Math.sin(2 * Math.PI * 1318.5 * t) * Math.exp(-t / 0.03);
    }
  }
  for (let n = ROUND_TRIP; n < mic.length; ++n) mic[n] = 0.6 * played[n - ROUND_TRIP]!;
  let seed = 7;
  const clap = Math.round(5.13 * RATE);
  for (let i = 0; i < 0.15 * RATE; ++i) {
    seed = (seed * 1664525 + 1013904223) >>> 0;
    mic[clap + i]! += 0.3 * (seed / 2 ** 31 - 1) * Math.exp(-i / RATE / 0.015);
  }
  return { played, mic, clap };
}

function hearInBlocks(mic: Float32Array, played: Float32Array, block: number): PlayerOnset[] {
  const removal = new OwnSoundRemoval(exports, RATE);
  const found: PlayerOnset[] = [];
  for (let first = 0; first < mic.length; first += block) {
    const end = Math.min(mic.length, first + block);
    found.push(...removal.hear(mic.subarray(first, end), played.subarray(first, end)));
  }
  assert.ok(Math.abs(removal.delaySamples - ROUND_TRIP) <= 64, `round trip ${removal.delaySamples}`);
  removal.free();
  return found;
}

describe('OwnSoundRemoval', () => {
  test('hears the clap and not the strikes coming back, in any block size', () => {
    const { played, mic, clap } = take();
    for (const block of [128, 5000]) {
      // The first strikes come back before the canceller has learnt the room; they may count.
      const heard = hearInBlocks(mic, played, block).filter((o) => o.position > RATE);
      assert.equal(heard.length, 1, `block ${block}: ${heard.map((o) => o.position / RATE)}`);
      assert.ok(Math.abs(heard[0]!.position - clap) < 48, `block ${block}: ${heard[0]!.position}`);
    }
  });

  test('with nothing played the microphone is heard as it is', () => {
    const { mic, clap } = take();
    const removal = new OwnSoundRemoval(exports, RATE);
    const heard = removal.hear(mic.subarray(clap - RATE, clap + RATE), null);
    assert.equal(heard.length, 5); // four strikes coming back and the clap
    removal.free();
  });

  test('refuses blocks of unequal length, and any use after free', () => {
    const removal = new OwnSoundRemoval(exports, RATE);
    assert.throws(() => removal.hear(new Float32Array(10), new Float32Array(9)), RangeError);
    removal.free();
    assert.throws(() => removal.hear(new Float32Array(10), null), /null handle/);
  });
});
