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
    // Four of the trainer's bars: the same beats, each bar quicker than the one before.
    assert.equal(trained.length, plain.length, `onsets at ${trained.join(', ')}`);
    const gapsOf = (t: number[]) => t.slice(1).map((x, i) => x - t[i]!);
    const bars = [0, 2, 4, 6].map((i) => gapsOf(trained)[i] ?? 0);
    assert.ok(bars[3]! < bars[2]! && bars[2]! < bars[1]! && bars[1]! < bars[0]!, `beats ${bars.join(', ')}`);
  });
});
