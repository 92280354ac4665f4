// The voice recipes rendered offline in headless Chromium and checked against their envelopes.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { fileURLToPath } from 'node:url';
import type { Page } from 'playwright-core';
import { openTestPage, type TestPage } from '../harness/index.ts';
import type { ParityCase, ParityResult, RenderRequest, RenderResult, Shape } from './pages/voices_page.ts';
import { Material } from '../../src/sound/materials.ts';

const ENTRY = fileURLToPath(new URL('./pages/voices_page.ts', import.meta.url));
const FLOOR = 0.0001;

const near = (actual: number, expected: number, tolerance: number, what: string) =>
  assert.ok(
    Math.abs(actual - expected) <= tolerance,
    `${what}: ${actual} is not ${expected} (±${tolerance})`,
  );

describe('voice recipes, rendered offline', () => {
  let opened: TestPage;
  let page: Page;
  const render = (request: RenderRequest & { keep?: [number, number] }): Promise<RenderResult> =>
    page.evaluate((r) => (window as any).__voices.render(r), request);
  const count = (result: RenderResult, kind: string, buffer?: string) =>
    result.nodes.filter((n) => n.kind === kind && (buffer === undefined || n.buffer === buffer)).length;

  before(async () => {
    opened = await openTestPage('voices', ENTRY, '__voices');
    page = opened.page;
  });
  after(() => opened.close());

  test('a sampled strike holds its peak for a quarter of the ring, falls to the floor at its end and stops 50 ms later', async () => {
    const t = 0.5;
    // [strong, chord gain, ring length, level]: weak and strong, a triad note, 60 and 300 bpm.
    const cases = [
      [false, 1, 2.2, 0.6],
      [true, 1, 2.2, 0.95],
      [false, 1 / Math.sqrt(3), 2.2, 0.6 / Math.sqrt(3)],
      [true, 1, 0.44, 0.95],
    ] as const;
    for (const [strong, gain, ring, level] of cases) {
      const hold = ring * 0.25;
      const what = `strong ${strong}, gain ${gain.toFixed(3)}, ring ${ring}`;
      const r = await render({
        recipe: 'playSample',
        args: [t, strong, Material.Bell, 1046.5, ring, gain],
        seconds: 3,
        probes: [
          t - 0.001,
          t,
          t + hold / 2,
          t + hold - 0.001,
          t + (hold + ring) / 2,
          t + ring,
          t + ring + 0.04,
        ],
      });
      assert.equal(r.error, undefined);
      const [before, onset, mid, endOfHold, fall, end, tail] = r.probes as [
        number,
        number,
        number,
        number,
        number,
        number,
        number,
      ];
      assert.equal(before, 0, what);
      for (const v of [onset, mid, endOfHold]) near(v, level, 1e-5, what);
      near(fall, level * (FLOOR / level) ** 0.5, 1e-4, `${what}, halfway down`);
      near(end, FLOOR, 2e-6, `${what}, end`);
      near(tail, FLOOR, 2e-6, `${what}, tail`);
      near(r.firstSound, t, 0.5 / 44100, what);
      near(r.lastSound, t + ring + 0.05, 1.5 / 44100, `${what}, stop`);
    }
  });

  test('the edge case of 60 bpm: a weak strike holds 0.6 until 0.55 s, reaches 0.0001 at 2.2 s and stops at 2.25 s', async () => {
    const r = await render({
      recipe: 'playSample',
      args: [0, false, Material.Wood, 523.25, 2.2, 1],
      seconds: 2.5,
      probes: [0, 0.549, 2.2],
    });
    near(r.probes[0]!, 0.6, 1e-5, 'start');
    near(r.probes[1]!, 0.6, 1e-5, 'end of hold');
    near(r.probes[2]!, FLOOR, 2e-6, 'end');
    near(r.lastSound, 2.25, 1.5 / 44100, 'stop');
  });

  test('glass rings at least 0.6 s and at most 2.2 s whatever the tempo', async () => {
    const t = 0.2;
    for (const [ring, length] of [
      [0.44, 0.6],
      [1.1, 1.1],
      [2.2, 2.2],
      [7, 2.2],
    ] as const) {
      const r = await render({
        recipe: 'playGlass',
        args: [t, false, 440, ring, 1],
        seconds: 3,
        probes: [t + length / 2],
      });
      assert.equal(count(r, 'oscillator'), 4, `${ring}`);
      assert.equal(count(r, 'buffer'), 0, 'glass plays no burst');
      near(r.lastSound, t + length + 0.05, 2 / 44100, `ring ${ring}: stop`);
      // Four tones at 0.32 x (1, 0.6, 0.12, 0.05) fall to the floor over the length.
      const bound = 0.32 * 1.77 * (FLOOR / 0.32) ** ((length / 2 - 0.02) / (length - 0.02));
      assert.ok(
        Math.abs(r.probes[0]!) <= bound * 1.01,
        `ring ${ring}: ${r.probes[0]} above ${bound} halfway`,
      );
    }
    const weak = await render({ recipe: 'playGlass', args: [t, false, 440, 1, 1], seconds: 1.5 });
    const rises = weak.nodes.filter((n) => n.kind === 'gain').map((n) => n.events.gain![1]);
    assert.deepEqual(
      rises.map((e) => [e![0], +e![1].toFixed(4), e![2]]),
      [
        ['linear', 0.32, t + 0.02],
        ['linear', 0.192, t + 0.02],
        ['linear', 0.0384, t + 0.02],
        ['linear', 0.016, t + 0.02],
      ],
    );
    const freqs = weak.nodes.filter((n) => n.kind === 'oscillator').map((n) => n.events.frequency![0]![1]);
    assert.deepEqual(
      freqs.map((f) => +f.toFixed(3)),
      [440, 441.76, 880, 1214.4],
    );
  });

  test('Organ builds six partials and one burst; the partials rise over its 10 ms attack', async () => {
    const t = 0.1;
    const r = await render({
      recipe: 'playVoice',
      args: [t, false, Material.Organ, 200, 2.2, 1],
      seconds: 1,
      probes: [t + 0.2],
    });
    const oscillators = r.nodes.filter((n) => n.kind === 'oscillator');
    assert.deepEqual(
      oscillators.map((n) => n.events.frequency![0]![1]),
      [200, 400, 600, 800, 1200, 1600],
    );
    assert.deepEqual(
      oscillators.map((n) => +(n.stop! - t).toFixed(6)),
      [0.55, 0.55, 0.5, 0.45, 0.4, 0.35],
    );
    assert.equal(count(r, 'buffer', 'noise'), 1);
    assert.equal(count(r, 'buffer'), 1);
    const partialGains = r.nodes
      .filter((n) => n.kind === 'gain')
      .slice(0, 6)
      .map((n) =>
        n.events.gain!.map(([kind, value, time]) => [kind, +value.toFixed(6), +(time - t).toFixed(6)]),
      );
    assert.deepEqual(partialGains[0], [
      ['set', 0, 0],
      ['linear', 0.204, 0.01],
      ['exponential', FLOOR, 0.5],
    ]);
    assert.deepEqual(partialGains[5], [
      ['set', 0, 0],
      ['linear', 0.0272, 0.01],
      ['exponential', FLOOR, 0.3],
    ]);
    const filter = r.nodes.find((n) => n.kind === 'filter')!;
    assert.equal(filter.filterType, 'highpass');
    assert.deepEqual(filter.events.frequency, [['set', 3000, t]]);
    const burstGain = r.nodes.filter((n) => n.kind === 'gain')[6]!.events.gain!;
    assert.deepEqual(
      burstGain.map(([kind, value, time]) => [kind, +value.toFixed(6), +(time - t).toFixed(6)]),
      [
        ['set', 0.042, 0],
        ['exponential', FLOOR, 0.016],
      ],
    );
    assert.ok(Math.abs(r.probes[0]!) > 0, 'still sounding at 200 ms');
    near(r.lastSound, t + 0.55, 2 / 44100, 'the longest partial stops 50 ms after its decay');
  });

  test('a slowed recording gets a burst only below half speed', async () => {
    // [material, note, strong, burst level or 0]
    const cases = [
      [Material.Bell, 523.25, false, 0], // C5: exactly half speed
      [Material.Bell, 440, false, 0.14 * 0.7], // A4
      [Material.Bell, 440, true, 0.22],
      [Material.Wood, 261.63, true, 0], // C4, just above half speed
      [Material.Wood, 220, false, 0.14 * 0.7], // A3
      [Material.Marimba, 65.41, true, 0], // C2, just above half speed
      [Material.DeepBell, 65.41, true, 0], // C2 on a low recording
    ] as const;
    const t = 0.1;
    for (const [material, hz, strong, level] of cases) {
      const what = `material ${material} at ${hz} Hz, strong ${strong}`;
      const r = await render({
        recipe: 'playVoice',
        args: [t, strong, material, hz, 2.2, 1],
        seconds: 0.3,
        recordings: [material],
        keep: [t, t + 0.03],
      });
      assert.equal(count(r, 'buffer', 'recording'), 1, what);
      assert.equal(count(r, 'oscillator'), 0, what);
      assert.equal(count(r, 'buffer', 'noise'), level ? 1 : 0, what);
      // The recording of ones makes the sample's part flat: anything else is the burst.
      const peak = strong ? 0.95 : 0.6;
      const deviation = Math.max(...r.samples!.map((v) => Math.abs(v - peak)));
      if (level) assert.ok(deviation > 0.01 * level, `${what}: no burst heard`);
      else assert.ok(deviation < 1e-5, `${what}: unexpected burst ${deviation}`);
      if (level) {
        const gain = r.nodes.filter((n) => n.kind === 'gain')[1]!.events.gain![0]!;
        near(gain[1], level, 1e-9, `${what}: burst level`);
        assert.deepEqual(r.nodes.find((n) => n.kind === 'filter')!.events.frequency, [['set', 1400, t]]);
      }
    }
  });

  test('playVoice plays the recording when decoded, else the partials model; glass and models without an entry', async () => {
    const kinds = (r: RenderResult) => [
      count(r, 'buffer', 'recording'),
      count(r, 'oscillator'),
      count(r, 'buffer', 'noise'),
    ];
    // [material, recordings present, [recordings, oscillators, bursts]]
    const cases = [
      [Material.Gong, [Material.Gong], [1, 0, 0]],
      [Material.Gong, [], [0, 4, 1]], // not decoded: its partials
      [Material.Glass, [Material.Glass], [0, 4, 0]], // no recording entry even with a buffer there
      [Material.Strings, [], [0, 6, 1]],
      [Material.Click, [], [0, 0, 1]], // the strike alone
      [13, [], [0, 3, 1]], // an index without a model sounds as Wood
      [-1, [], [0, 3, 1]],
    ] as const;
    for (const [material, recordings, expected] of cases) {
      const r = await render({
        recipe: 'playVoice',
        args: [0.1, false, material, 110, 1, 1],
        seconds: 0.2,
        recordings: [...recordings],
      });
      assert.deepEqual(kinds(r), expected, `material ${material}, recordings ${recordings}`);
    }
  });

  test('the recording is pitched by its rate, clamped to 0.06..1.8', async () => {
    for (const [material, hz, rate] of [
      [Material.Marimba, 261.63, 1.8],
      [Material.Bell, 65.41, 65.41 / 1046.5],
      [Material.Bell, 20, 0.06],
      [Material.Timpani, 130.81, 1],
    ] as const) {
      const r = await render({
        recipe: 'playVoice',
        args: [0.1, false, material, hz, 1, 1],
        seconds: 0.2,
        recordings: [material],
      });
      near(
        r.nodes.find((n) => n.buffer === 'recording')!.playbackRate!,
        rate,
        1e-6,
        `material ${material} at ${hz}`,
      );
    }
  });

  test('a beat struck from its rendering sounds exactly like the beat built live', async () => {
    const C3 = 130.81;
    const triad = [C3, C3 * 2 ** (4 / 12), C3 * 2 ** (7 / 12)];
    // [material, frequencies, strong, ring length]: partials, Glass, a recording at its longest
    // ring, and one slowed past an octave, which adds the burst.
    const cases = [
      [Material.Organ, triad, true, 1],
      [Material.Glass, [880], false, 3],
      [Material.Gong, [99, 198], true, 7],
      [Material.DeepBell, [32.7], false, 2.2],
      [Material.Wood, [523.25], true, 0.44],
    ] as const;
    for (const [material, frequencies, strong, ringLength] of cases) {
      const request: ParityCase = {
        notes: {
          material,
          frequencies: [...frequencies],
          strong,
          ringLength,
          gain: 1 / Math.sqrt(frequencies.length),
        },
        time: 0.25,
      };
      const r = (await page.evaluate((c) => (window as any).__voices.parity(c), request)) as ParityResult;
      const what = `material ${material}, ring ${ringLength}`;
      assert.ok(r.peak > 0.05, `${what}: the live build is silent`);
      assert.ok(
        r.difference < 1e-5,
        `${what}: differs by ${r.difference} (rendering of ${r.renderedSeconds} s)`,
      );
    }
  });

  test('a rendering ends where its recording ends at its rate, in one channel where the recording has one signal', async () => {
    const C4 = 261.63;
    // [material, note, channels]: Bell and Triangle carry one signal on both sides, Deep Bell is mono.
    const cases = [
      [Material.Wood, C4, 2],
      [Material.Bell, C4, 1],
      [Material.Triangle, C4, 1],
      [Material.DeepBell, 32.7, 1],
      [Material.Marimba, C4, 2],
      [Material.Cowbell, C4, 2],
      [Material.Timpani, 65.41, 2],
      [Material.Gong, 82.41, 2],
    ] as const;
    for (const [material, hz, channels] of cases) {
      const notes = {
        material,
        frequencies: [hz, hz * 1.5],
        strong: true,
        ringLength: 7,
        gain: 1 / Math.SQRT2,
      };
      const r = (await page.evaluate((n) => (window as any).__voices.shape(n), notes)) as Shape;
      const what = `material ${material} at ${hz} Hz`;
      assert.equal(r.channels, channels, what);
      assert.ok(r.recordingFrames > 0, what);
      // No strike hears a recording past the longest ring, 7 s, and its source's 50 ms tail.
      const heard = Math.min(r.recordingFrames, Math.ceil(7.05 * 44100));
      assert.ok(r.frames >= heard && r.frames <= heard + 2, `${what}: ${r.frames} frames for ${heard}`);
    }
    // A Bell two octaves under its root lasts 42 s; no strike hears it past the longest ring.
    const slowBell = (await page.evaluate((n) => (window as any).__voices.shape(n), {
      material: Material.Bell,
      frequencies: [65.41],
      strong: true,
      ringLength: 7,
      gain: 1,
    })) as Shape;
    assert.ok(slowBell.recordingFrames > 40 * 44100);
    assert.ok(Math.abs(slowBell.frames - 7.05 * 44100) <= 3, `slow Bell: ${slowBell.frames} frames`);
    // The partials ring for their own decay, Glass for its clamped ring: neither is the ring given.
    const organ = (await page.evaluate((n) => (window as any).__voices.shape(n), {
      material: Material.Organ,
      frequencies: [220],
      strong: true,
      ringLength: 7,
      gain: 1,
    })) as Shape;
    assert.ok(organ.frames < 0.6 * 44100 && organ.channels === 1, `Organ: ${organ.frames} frames`);
  });

  test('non-finite or negative values never reach an AudioParam', async () => {
    const cases: [RenderRequest['recipe'], unknown[]][] = [
      ['playVoice', [NaN, true, Material.Organ, 220, 1, 1]],
      ['playVoice', [0.1, true, Material.Organ, NaN, 1, 1]],
      ['playVoice', [0.1, true, Material.Organ, 220, 1, Infinity]],
      ['playVoice', [0.1, true, Material.Bell, 220, NaN, 1]],
      ['playVoice', [0.1, true, Material.Glass, Infinity, 1, 1]],
      ['playSample', [0.1, true, Material.Bell, -Infinity, 1, 1]],
      ['playGlass', [0.1, true, 440, NaN, 1]],
      ['ring', [0.1, 440, 0.3, NaN, 0.003]],
      ['ring', [0.1, 440, 0.3, 0.5, Infinity]],
      ['strike', [Infinity, true, 0.2, 1000]],
      ['strike', [0.1, true, 0.2, NaN]],
    ];
    for (const [recipe, args] of cases) {
      const r = await render({ recipe, args, seconds: 0.2, recordings: [Material.Bell] });
      assert.equal(r.error, undefined, `${recipe}(${args})`);
      const started = r.nodes.filter((n) => n.start !== undefined).length;
      assert.equal(started, 0, `${recipe}(${args}) started a source`);
    }
    // A time before the clock's zero is the past: the note plays at once, cut by its own envelope.
    const past = await render({
      recipe: 'playVoice',
      args: [-0.1, true, Material.Organ, 220, 1, 1],
      seconds: 0.2,
    });
    assert.equal(past.error, undefined);
    assert.ok(past.nodes.every((n) => n.start === undefined || n.start === 0));
  });
});
