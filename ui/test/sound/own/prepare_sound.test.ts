import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { attackOnset } from '../../../src/sound/own/attack_onset.ts';
import { audioKind } from '../../../src/sound/own/audio_kind.ts';
import { BUILT_IN_PEAK, LOUDEST_BUILT_IN_RMS, prepareSound } from '../../../src/sound/own/prepare_sound.ts';
import { KEPT_SECONDS } from '../../../src/sound/own/own_sound_problem.ts';
import { click, LEAD_FRAMES, noisyAttack, RATE, swell, word } from './fixtures.ts';

const ms = (n: number) => Math.round((n * RATE) / 1000);

describe('the attack onset', () => {
  const cases: [string, Float32Array, number, number][] = [
    // [fixture, samples, earliest, latest]: where the rise really begins.
    ['a click', click(), LEAD_FRAMES, LEAD_FRAMES],
    ['a soft swell of 40 ms', swell(), LEAD_FRAMES, LEAD_FRAMES + ms(1)],
    ['hiss before the attack', noisyAttack(0.2), ms(200) - ms(0.5), ms(200) + ms(0.5)],
    ['a word beginning with a fricative', word(), LEAD_FRAMES, LEAD_FRAMES + ms(3)],
  ];
  for (const [name, samples, earliest, latest] of cases) {
    test(`finds ${name} where its rise begins`, () => {
      const onset = attackOnset(samples, RATE);
      assert.ok(
        onset !== null && onset >= earliest && onset <= latest,
        `${onset} not in ${earliest}..${latest}`,
      );
    });
  }

  test('finds no attack in silence, and a sound loud from its first sample begins there', () => {
    assert.equal(attackOnset(new Float32Array(RATE), RATE), null);
    assert.equal(
      attackOnset(
        new Float32Array(RATE).map((_, i) => Math.cos(i * 0.05)),
        RATE,
      ),
      0,
    );
  });
});

describe('a prepared sound', () => {
  test('starts on its attack, at most four seconds long, faded out, never above the built-ins peak', () => {
    const long = swell(440, 0.04, RATE, 6);
    const result = prepareSound([long, long], RATE, 'unpitched');
    assert.ok(result.ok);
    const { samples, root } = result.value;
    assert.equal(root, null);
    assert.equal(samples.length, KEPT_SECONDS * RATE);
    const peak = samples.reduce((p, v) => Math.max(p, Math.abs(v)), 0);
    assert.ok(peak <= BUILT_IN_PEAK + 1e-6, `peak ${peak}`);
    assert.ok(Math.abs(samples[0]!) < 0.01, 'the swell begins at its first sample');
    assert.ok(Math.abs(samples[samples.length - 1]!) < 1e-4, 'the end is faded');
    const trimmed = prepareSound([click()], RATE, 'unpitched');
    // A click's first sample is its loudest: on the built-ins' peak, at time 0.
    assert.ok(trimmed.ok && Math.abs(trimmed.value.samples[0]! - BUILT_IN_PEAK) < 1e-6);
  });

  test('brings a held loud sound down to the loudest built-in body', () => {
    const held = new Float32Array(RATE).map((_, i) => Math.sin(i * 0.05));
    const result = prepareSound([held], RATE, 'unpitched');
    assert.ok(result.ok);
    const body = result.value.samples.subarray(0, 0.3 * RATE);
    const rms = Math.sqrt(body.reduce((s, v) => s + v * v, 0) / body.length);
    assert.ok(Math.abs(rms - LOUDEST_BUILT_IN_RMS) < 0.005, `rms ${rms}`);
  });

  test('keeps a named root, estimates one, or plays unpitched', () => {
    const tone = swell(220);
    const named = prepareSound([tone], RATE, 261.63);
    const estimated = prepareSound([tone], RATE, 'estimate');
    const drum = prepareSound([click()], RATE, 'estimate');
    assert.ok(named.ok && estimated.ok && drum.ok);
    assert.equal(named.value.root, 261.63);
    assert.ok(Math.abs(1200 * Math.log2(estimated.value.root! / 220)) < 5);
    assert.equal(drum.value.root, null);
  });
});

describe('bad input', () => {
  const tooLong = new Float32Array(31 * 8000);
  tooLong[5] = 0.5;
  const cases: [string, () => ReturnType<typeof prepareSound>, string][] = [
    ['silence', () => prepareSound([new Float32Array(RATE)], RATE, 'estimate'), 'silent'],
    [
      'a whisper below -80 dBFS',
      () => prepareSound([click().map((v) => v * 1e-5)], RATE, 'estimate'),
      'silent',
    ],
    ['more than 30 s before trimming', () => prepareSound([tooLong], 8000, 'estimate'), 'tooLong'],
    ['no channels', () => prepareSound([], RATE, 'estimate'), 'decoder'],
    ['no rate', () => prepareSound([click()], Number.NaN, 'estimate'), 'decoder'],
  ];
  for (const [name, run, problem] of cases) {
    test(`refuses ${name} as ${problem}`, () => {
      assert.deepEqual(run(), { ok: false, problem });
    });
  }

  const bytes = (...parts: (string | number[])[]) =>
    Uint8Array.from(parts.flatMap((p) => (typeof p === 'string' ? [...p].map((c) => c.charCodeAt(0)) : p)));
  const kinds: [string, Uint8Array, string | null][] = [
    ['a WAV', bytes('RIFF', [0, 0, 0, 0], 'WAVE'), 'wav'],
    ['a FLAC', bytes('fLaC'), 'flac'],
    ['an OGG', bytes('OggS'), 'ogg'],
    ['an MP3 with a tag', bytes('ID3', [4]), 'mp3'],
    ['an MP3 frame', bytes([0xff, 0xfb, 0x90]), 'mp3'],
    ['a RIFF that is not WAVE', bytes('RIFF', [0, 0, 0, 0], 'AVI '), null],
    ['a PNG', bytes([0x89], 'PNG'), null],
    ['text', bytes('{"version":1}'), null],
    ['nothing', new Uint8Array(0), null],
  ];
  for (const [name, head, kind] of kinds) {
    test(`reads ${name} as ${kind ?? 'not audio'}`, () => assert.equal(audioKind(head), kind));
  }
});
