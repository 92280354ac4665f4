// The export's renderer on OfflineAudioContexts: a track rendered in chunks is the track rendered
// in one piece, and its beats lie on their scheduled samples. Nothing here depends on the
// machine's load.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { fileURLToPath } from 'node:url';
import type { Page } from 'playwright-core';
import { openTestPage, type TestPage } from '../harness/index.ts';
import type { ExportRequest } from '../../src/export/export_request.ts';
import { practiceOff, type PracticeSettings } from '../../src/store/practice_store.ts';
import { toneToFrequency } from '../../src/sound/pitch_grid.ts';
import { toneAmplitude } from '../harness/signal.ts';

const ENTRY = fileURLToPath(new URL('./pages/scene_render_page.ts', import.meta.url));
const SETTINGS = { musical: true, measure: 3, accent: 'soft' as const };

describe('a scene rendered for export', () => {
  let opened: TestPage;
  let page: Page;
  before(async () => {
    opened = await openTestPage('render', ENTRY, '__render');
    page = opened.page;
  });
  after(() => opened.close());

  test('in chunks it equals the render in one piece to -120 dB, rings and limiter across every seam', async () => {
    // A Gong rings for seconds across the seams; twelve strikes on one frame make the limiter work.
    const entries = [
      { x: 0.2, length: 0.3, material: 7, bpm: 100, playing: true as const, seq: 1, tone: 10 },
      { x: 0.5, length: 0.3, material: 5, bpm: 137, playing: true as const, seq: 2, tone: 20, voicing: 3 },
      ...Array.from({ length: 10 }, (_, i) => ({
        x: 0.6 + i * 0.03,
        length: 0.3,
        material: 8,
        bpm: 120,
        playing: true as const,
        seq: 3 + i,
        tone: 14,
      })),
      { x: 0.9, length: 0.3, material: 1, bpm: 90, seq: 20, tone: 5 },
    ];
    const request: ExportRequest = {
      scene: { entries, settings: SETTINGS },
      length: { seconds: 9 },
      sampleRate: 48000,
    };
    const r = await page.evaluate(([q]) => (window as any).__render.compare(q, 2.5), [request] as const);
    assert.equal(r.frames, 9 * 48000);
    assert.deepEqual(r.chunks, [1, 4]);
    assert.ok(r.peak > 0.5, `the scene is loud enough to reach the limiter (${r.peak})`);
    assert.ok(r.worst <= 1e-6 * r.peak, `chunks differ by ${20 * Math.log10(r.worst / r.peak)} dB`);
  });

  test('every beat of every swinging ball starts on its sample, beat 0 on frame 0; the end fades; peaks stay under -0.3 dBFS', async () => {
    const entries = [
      { x: 0.3, length: 0.3, material: 5, bpm: 120, playing: true as const, seq: 4, tone: 0 },
      { x: 0.6, length: 0.3, material: 5, bpm: 90, playing: true as const, seq: 7, tone: 3, offset: 0.5 },
      { x: 0.8, length: 0.3, material: 5, bpm: 200, seq: 2, tone: 24 },
    ];
    // Two bars of three beats of the lead ball (seq 4) at 120 bpm: 3 s. 44.1 kHz puts beats off
    // whole frames.
    const request: ExportRequest = {
      scene: { entries, settings: SETTINGS },
      length: { bars: 2 },
      sampleRate: 44100,
    };
    const r = await page.evaluate(([q]) => (window as any).__render.judge(q, 3), [request] as const);
    assert.equal(r.frames, 3 * 44100);
    assert.equal(r.beats.filter((b: any) => b.ball === 0).length, 6);
    assert.ok(
      r.beats.some((b: any) => b.ball === 1 && Math.abs(b.time - 1 / 3) < 1e-9),
      'the offset ball starts half a beat in',
    );
    assert.ok(!r.beats.some((b: any) => b.ball === 2), 'a resting ball stays silent');
    for (const b of r.beats)
      assert.ok(
        b.onset !== null && b.onset >= -1e-6 && b.onset < 1,
        `ball ${b.ball} at ${b.time}: onset ${b.onset}`,
      );
    assert.deepEqual([r.beats[0].time, r.beats[0].onset], [0, 0], 'the lead ball strikes on frame 0');
    assert.ok(r.peak <= 10 ** (-0.3 / 20), `peak ${r.peak}`);
    assert.ok(r.beforeFade > 1e-4, `rings reach the end (${r.beforeFade})`);
    assert.equal(r.last, 0);
  });

  test('a scene plays under its practice tools: the count-in first, then the gap trainer resting every other bar or at random by its seed, the trainer speeding it up bar by bar', async () => {
    const ball = { x: 0.5, length: 0.3, material: 5, bpm: 120, playing: true as const, seq: 1, tone: 12 };
    const practice = (change: Partial<PracticeSettings>): PracticeSettings => ({
      ...practiceOff(),
      ...change,
    });
    const onsetsOf = (p: PracticeSettings, seed = 1): Promise<number[]> =>
      page.evaluate(([q, s]) => (window as any).__render.onsetTimes(q, s), [
        {
          scene: {
            entries: [ball],
            settings: { musical: true, measure: 2, accent: 'soft' as const },
            practice: p,
          },
          length: { bars: 4 },
          sampleRate: 48000,
        },
        seed,
      ] as const);
    // Bars of one second: a bar of count-in, then four bars from beat 0 at 1 s.
    const gaps = await onsetsOf(practice({ countIn: 1, gap: { on: true, play: 1, mute: 1, random: 0 } }));
    const heard = [0, 0.5, 1, 1.5, 3, 3.5];
    assert.equal(gaps.length, heard.length, `onsets at ${gaps.join(', ')}`);
    gaps.forEach((t, i) => assert.ok(Math.abs(t - heard[i]!) < 0.001, `onset ${t} for ${heard[i]}`));
    const plain = await onsetsOf(practice({}));
    assert.equal(plain.length, 8);
    const atRandom = practice({ gap: { on: true, play: 1, mute: 0, random: 50 } });
    const [first, again, other] = [
      await onsetsOf(atRandom, 7),
      await onsetsOf(atRandom, 7),
      await onsetsOf(atRandom, 8),
    ];
    assert.deepEqual(again, first, 'the same seed rests the same beats');
    assert.notDeepEqual(other, first, 'another seed rests others');
    assert.ok(first.length < plain.length, `some beats rest at random: ${first.length} of 8 heard`);
    const trained = await onsetsOf(
      practice({ trainer: { on: true, step: 20, every: 1, unit: 'bars', target: 300 } }),
    );
    // The steps' own tempi: bars of two beats at 120, 140, 160, ... bpm, each bar 20 faster.
    const stepped: number[] = [];
    for (let bar = 0, at = 0; stepped.length < 2 * 12; bar++) {
      for (let k = 0; k < 2; k++) {
        stepped.push(at);
        at += 60 / Math.min(300, 120 + 20 * bar);
      }
    }
    // Four of the trainer's bars: the same beats, each bar quicker than the one before.
    assert.equal(trained.length, plain.length, `onsets at ${trained.join(', ')}`);
    trained.forEach((t, i) =>
      assert.ok(Math.abs(t - stepped[i]!) < 0.001, `onset ${i} at ${t}, its step puts it at ${stepped[i]}`),
    );
  });

  test('levels, accents and rings as worked by hand: medium 0.8 of strong, a subdivision a quarter of a plain beat, a silent beat nothing, a ringing accent an octave up, a ring 2.2 beats long', async () => {
    // One Organ ball on a fixed note at 77 bpm: at 44.1 kHz its beats (34363.6 frames apart) and
    // subdivisions fall between frames. One ball stays under the limiter's ceiling, so each
    // strike's level is its gain's: told by its peak (a strong strike's burst is its own).
    const rate = 44100;
    const beat = 60 / 77;
    const note = 10;
    const track = (
      accents: number[],
      options: { subdivision?: number; accent?: 'soft' | 'ring'; material?: number } = {},
    ) =>
      page.evaluate(([q]) => (window as any).__render.track(q) as Promise<number[]>, [
        {
          scene: {
            entries: [
              {
                x: 0.5,
                length: 0.3,
                material: options.material ?? 5,
                note,
                bpm: 77,
                playing: true as const,
                seq: 1,
                accents,
                ...(options.subdivision ? { subdivision: options.subdivision } : {}),
              },
            ],
            settings: { musical: true, measure: accents.length, accent: options.accent ?? ('soft' as const) },
          },
          length: { seconds: 4 },
          sampleRate: rate,
        },
      ] as const);
    const peakOf = (x: number[], from = 0, to = x.length) =>
      x.slice(Math.floor(from * rate), Math.ceil(to * rate)).reduce((p, v) => Math.max(p, Math.abs(v)), 0);
    const strong = await track([3]);
    const medium = await track([2]);
    const loud = peakOf(strong);
    assert.ok(loud > 0.05, `the strong beats sound (${loud})`);
    for (const k of [0, 1, 2]) {
      const share = peakOf(medium, k * beat, k * beat + 0.05) / peakOf(strong, k * beat, k * beat + 0.05);
      assert.ok(Math.abs(share - 0.8) < 0.01, `medium beat ${k} at ${share} of a strong one`);
    }
    assert.equal(peakOf(await track([0])), 0, 'silent beats sound nothing');
    assert.equal(peakOf(await track([0], { subdivision: 2 })), 0, 'nor do their subdivisions');
    // A subdivision alone: the subdivided track less the plain one.
    const plain = await track([1]);
    const subdivided = await track([1], { subdivision: 2 });
    const subs = subdivided.map((v, k) => v - plain[k]!);
    assert.ok(peakOf(subs, 0, beat / 2 - 1 / rate) <= 1e-7, 'nothing before the first subdivision');
    for (const k of [0, 1, 2]) {
      const at = k * beat;
      const share = peakOf(subs, at + beat / 2, at + beat / 2 + 0.05) / peakOf(plain, at, at + 0.05);
      assert.ok(Math.abs(share - 0.25) < 0.01, `subdivision ${k} at ${share} of its beat`);
    }
    // "ring" lifts the accented beat an octave: its fundamental is gone, an octave up is there.
    const ringing = await track([3], { accent: 'ring' });
    const f = toneToFrequency(note);
    const amplitude = (x: number[], frequency: number) =>
      toneAmplitude(x, Math.round(0.02 * rate), Math.round(0.15 * rate), frequency, rate);
    assert.ok(amplitude(ringing, f) < 0.05 * amplitude(strong, f), 'no fundamental under the ringing accent');
    assert.ok(amplitude(ringing, 2 * f) > 0.5 * amplitude(strong, f), 'the accent sounds an octave up');
    // A strike rings 2.2 beats, then stops: one Gong strike a bar of four (3.1 s) shows where.
    const sparse = await track([3, 0, 0, 0], { material: 11 });
    const ring = 2.2 * beat;
    // Its level fades out across the ring, and is gone once the ring is over.
    assert.ok(peakOf(sparse, 0.85 * ring, 0.95 * ring) > 1e-6 * peakOf(sparse), 'still ringing near its end');
    assert.equal(peakOf(sparse, ring + 0.1, 4 * beat - 0.01), 0, 'silent after its ring');
  });
});
