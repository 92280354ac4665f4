// The live engine in headless Chromium: real AudioContext, real core schedules, and the page's
// real output recorded after the master. Onsets must land on their scheduled samples.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { fileURLToPath } from 'node:url';
import type { Browser, Page } from 'playwright-core';
import {
  launchBrowser,
  openPage,
  serveDist,
  testPageRoutes,
  type DistServer,
  type OpenedPage,
  type Route,
} from '../harness/index.ts';
import type { Measured } from './pages/engine_page.ts';

const ENTRY = fileURLToPath(new URL('./pages/engine_page.ts', import.meta.url));

type Result = Measured;

// On this shared machine the page's thread or the audio thread can be starved by other work, and a
// beat can then sound late with no fault of the engine. The page marks such beats (see its
// catchUp); timing is asserted on every other beat, and a run is repeated, up to ATTEMPTS times,
// when it failed while the machine was starving it.
const ATTEMPTS = 3;

async function steady<T>(
  scenario: () => Promise<T>,
  runs: (result: T) => Measured[],
  check: (result: T) => void,
): Promise<void> {
  for (let attempt = 1; ; attempt++) {
    const result = await scenario();
    try {
      check(result);
      return;
    } catch (error) {
      const starved = runs(result)
        .flatMap((m) => m.measures)
        .filter((m) => m.starved).length;
      if (starved === 0 || attempt === ATTEMPTS) throw error;
      console.log(`the machine starved ${starved} beats of the run; running it again`);
    }
  }
}

/** Beats whose timing the machine left to the engine; at least half of them, or the run says nothing. */
function fair(result: Result): [Result['beats'][number], Result['measures'][number]][] {
  const pairs = result.beats.map(
    (b, i) => [b, result.measures[i]!] as [Result['beats'][number], Result['measures'][number]],
  );
  const kept = pairs.filter(([, m]) => !m.starved);
  assert.ok(
    kept.length * 2 >= pairs.length,
    `the machine starved ${pairs.length - kept.length} of ${pairs.length} beats`,
  );
  return kept;
}

/** The onset is the first frame at or after the beat's instant (allowing for rounding of time x rate). */
const exact = (offset: number | null) => offset !== null && offset >= -1e-6 && offset < 1;

function assertOnTime(result: Result, what: string): void {
  for (const [beat, m] of fair(result))
    assert.ok(exact(m.onset), `${what}: beat at ${beat.time} sounded ${m.onset} frames off`);
}

const near = (actual: number, expected: number, tolerance: number, what: string) =>
  assert.ok(
    Math.abs(actual - expected) <= tolerance,
    `${what}: ${actual} is not ${expected} (±${tolerance})`,
  );

describe('the sound engine, live', () => {
  let browser: Browser;
  let routes: Record<string, Route>;
  before(async () => {
    browser = await launchBrowser();
    routes = await testPageRoutes('engine', ENTRY);
  });
  after(async () => {
    await browser.close();
  });

  async function withEngine<T>(
    run: (page: Page) => Promise<T>,
    extraRoutes: Record<string, Route> = {},
  ): Promise<T> {
    const server: DistServer = await serveDist({ ...routes, ...extraRoutes });
    const opened: OpenedPage = await openPage(browser, `${server.url}engine.html`);
    try {
      await opened.page.waitForFunction(() => (window as any).__engine);
      await opened.page.evaluate(() => (window as any).__engine.start());
      const result = await run(opened.page);
      // A missing recording is the browser's own network log line, not the engine's.
      assert.deepEqual(
        opened.errors.filter((e) => !e.includes('Failed to load resource')),
        [],
      );
      return result;
    } finally {
      await opened.close();
      await server.close();
    }
  }

  test('onsets of registered schedules land on their scheduled samples', async () => {
    await steady(
      () =>
        withEngine((page) =>
          page.evaluate(async () => {
            const e = (window as any).__engine;
            e.play(240, { material: 5, fundamental: 130.81, intervals: [] });
            e.play(100, { material: 6, fundamental: 98, intervals: [0, 7] });
            await e.wait(1.2);
            // Forgotten renderings make the next beats of each schedule be built live again.
            e.engine.rendered.clear();
            await e.wait(0.9);
            e.stop(0);
            e.stop(1);
            await e.wait(0.25);
            return e.measure() as Promise<Result>;
          }),
        ),
      (r) => [r],
      (result) => {
        assert.ok(result.beats.length >= 10, `only ${result.beats.length} beats`);
        // Both ways a beat is placed are timed here: built live while its rendering is made, then struck from it.
        const rendered = result.beats.filter((b) => b.rendered).length;
        assert.ok(
          rendered >= result.beats.length / 2 && rendered < result.beats.length,
          `${rendered} of ${result.beats.length} beats struck from renderings`,
        );
        assert.equal(result.sampleRate, 44100);
        assertOnTime(result, 'two schedules');
        assert.deepEqual(
          result.beats
            .filter((b) => b.from === 0)
            .slice(0, 5)
            .map((b) => b.accent),
          [true, false, false, false, true],
        );
        // A late note of a starved run would show as an onset off the grid.
        if (result.measures.every((m) => !m.starved)) assert.deepEqual(result.extraOnsets, []);
      },
    );
  });

  // The sampled voices hold their peak flat for a quarter of the ring, so levels compare exactly
  // there; the partials fall towards a fixed floor, which compresses ratios measured later on.
  test('the first beat of a bar is louder with "soft", an octave up with "ring", like the others with "off"', async () => {
    await steady(
      () =>
        withEngine((page) =>
          page.evaluate(async () => {
            const e = (window as any).__engine;
            await e.recordingsLoaded();
            const out: Record<string, Result> = {};
            for (const [accent, material] of [
              ['soft', 8],
              ['off', 8],
              ['ring', 5],
              ['soft', 5],
            ] as const) {
              e.reset();
              e.engine.setAccent(accent);
              const id = e.play(120, { material, fundamental: 130.81, intervals: [] }, 2);
              await e.wait(1.1);
              e.stop(id);
              await e.wait(0.6);
              out[`${accent} ${material}`] = await e.measure([130.81, 2 * 130.81, 3 * 130.81]);
            }
            return out;
          }),
        ),
      (runs) => Object.values(runs),
      (runs) => {
        const tones = (run: string, beat: number) => runs[run]!.measures[beat]!.tones;
        near(tones('soft 8', 0)[0]! / tones('soft 8', 1)[0]!, 0.95 / 0.6, 0.02, 'soft: the accented strike');
        near(tones('off 8', 0)[0]! / tones('off 8', 1)[0]!, 1, 0.02, 'off');
        const [up, down] = [tones('ring 5', 0), tones('ring 5', 1)];
        assert.ok(
          up[0]! < 0.02 * down[0]!,
          `ring: the accented beat still sounds the written note (${up[0]} vs ${down[0]})`,
        );
        assert.ok(up[2]! < 0.02 * down[2]!, 'ring: the accented beat still has the third partial');
        near(
          up[1]! / tones('soft 5', 0)[0]!,
          1,
          0.02,
          'ring: the octave sounds as strong as an accented note',
        );
        assertOnTime(runs['ring 5']!, 'ring');
      },
    );
  });

  test('each note of a triad sounds at 1/sqrt(3) of a single note', async () => {
    const C3 = 130.81;
    const major = [C3, C3 * 2 ** (4 / 12), C3 * 2 ** (7 / 12)];
    await steady(
      () =>
        withEngine((page) =>
          page.evaluate(async (freqs) => {
            const e = (window as any).__engine;
            await e.recordingsLoaded();
            const out: Result[] = [];
            for (const intervals of [[], [0, 4, 7]]) {
              e.reset();
              const id = e.play(120, { material: 8, fundamental: 130.81, intervals });
              await e.wait(0.65);
              e.stop(id);
              await e.wait(0.3);
              out.push(await e.measure(freqs));
            }
            return out;
          }, major),
        ),
      (runs) => runs,
      ([single, triad]) => {
        // Marimba's C3 is its recording's root: each note plays the recording at its own rate.
        for (const beat of [0, 1]) {
          const alone = single!.measures[beat]!.tones[0]!;
          near(
            triad!.measures[beat]!.tones[0]! / alone,
            1 / Math.sqrt(3),
            0.01,
            `beat ${beat}: the root of the triad`,
          );
          assert.ok(single!.measures[beat]!.tones[1]! < 0.01 * alone, 'the single note plays no third');
          assert.ok(
            triad!.measures[beat]!.tones[1]! > 0.3 * triad!.measures[beat]!.tones[0]!,
            'the triad plays its third',
          );
        }
      },
    );
  });

  test('mute keeps consuming beats silently; unmute resumes with the next beat on time and no burst', async () => {
    type Run = Result & { muted: number; unmuted: number };
    await steady(
      () =>
        withEngine((page) =>
          page.evaluate(async () => {
            const e = (window as any).__engine;
            e.play(240, { material: 5, fundamental: 130.81, intervals: [] });
            await e.wait(0.8);
            const muted = e.engine.now();
            e.engine.setMuted(true);
            await e.wait(1);
            const unmuted = e.engine.now();
            e.engine.setMuted(false);
            await e.wait(1);
            e.stop(0);
            await e.wait(0.25);
            return { muted, unmuted, ...(await e.measure()) } as Run;
          }),
        ),
      (r) => [r],
      (run) => {
        const silent = run.beats.filter((b) => b.time > run.muted + 0.2 && b.time + 0.05 < run.unmuted);
        assert.ok(silent.length >= 3, 'beats are still handed out while muted');
        for (const [beat, m] of fair(run)) {
          if (silent.includes(beat))
            assert.ok(m.peak < 2e-4, `beat at ${beat.time} sounded ${m.peak} while muted`);
          if (beat.time < run.muted || beat.time > run.unmuted + 0.1) {
            assert.ok(exact(m.onset), `beat at ${beat.time}: onset ${m.onset} frames off`);
            assert.ok(m.peak > 0.05, `beat at ${beat.time} is too quiet (${m.peak})`);
          }
        }
        const after = run.beats.filter((b) => b.time > run.unmuted);
        assert.ok(
          after.length >= 3 && after.every((b) => b.handedAt < b.time),
          'beats after unmuting are handed out ahead of time',
        );
        if (run.measures.every((m) => !m.starved)) assert.deepEqual(run.extraOnsets, []);
        // Beats keep their 0.25 s grid throughout: none is skipped, none is added.
        run.beats.slice(1).forEach((b, i) => near(b.time - run.beats[i]!.time, 0.25, 1e-9, `beat ${i + 1}`));
      },
    );
  });

  test('pause holds beats in their schedules and the shifted schedule resumes exactly on time', async () => {
    type Run = Result & { paused: number; resumed: number };
    await steady(
      () =>
        withEngine((page) =>
          page.evaluate(async () => {
            const e = (window as any).__engine;
            const id = e.play(240, { material: 5, fundamental: 130.81, intervals: [] });
            await e.wait(0.8);
            const paused = e.engine.now();
            e.engine.setPaused(true);
            await e.wait(0.7);
            const resumed = e.engine.now();
            e.shift(id, resumed - paused);
            e.engine.setPaused(false);
            await e.wait(0.8);
            e.stop(id);
            await e.wait(0.25);
            return { paused, resumed, ...(await e.measure()) } as Run;
          }),
        ),
      (r) => [r],
      (run) => {
        const span = run.resumed - run.paused;
        assert.ok(
          run.beats.every((b) => b.handedAt <= run.paused + 0.03 || b.handedAt >= run.resumed),
          'no beat is handed out while paused',
        );
        const gaps = run.beats.slice(1).map((b, i) => b.time - run.beats[i]!.time);
        const shifted = gaps.findIndex((g) => g > 0.3);
        assert.ok(shifted >= 0, 'the pause shows as one longer gap');
        gaps.forEach((g, i) => near(g, i === shifted ? 0.25 + span : 0.25, 1e-9, `gap ${i}`));
        const after = fair(run).filter(([b]) => b.time > run.resumed);
        assert.ok(after.length >= 2);
        for (const [beat, m] of after)
          assert.ok(exact(m.onset), `beat at ${beat.time}: onset ${m.onset} frames off`);
      },
    );
  });

  test('a context that stops running is asked to run again, unless paused; resume waits until it runs', async () => {
    const states = await withEngine((page) => page.evaluate(() => (window as any).__engine.suspensions()));
    assert.deepEqual(states, { playing: 'running', paused: 'suspended', resumed: 'running' });
  });

  test('recordings arrive together; one that fails to load sounds through its partials, silently', async () => {
    const wav = (await import('node:fs')).readFileSync(new URL('../../../samples/bell.wav', import.meta.url));
    const failures: Record<string, Route> = {
      '/samples/bell.wav': { type: 'audio/x-wav', body: wav.subarray(0, 20000) }, // truncated
      '/samples/gong.wav': { type: 'audio/x-wav', body: '<!doctype html><p>not here</p>' },
      '/samples/deep-bell.wav': { status: 404, body: 'not found' },
      '/samples/timpani.wav': { delayMs: 1500 },
    };
    const run = await withEngine(async (page) => {
      const early = await page.evaluate(async () => {
        const e = (window as any).__engine;
        while (performance.now() - e.createdAt < 900) await new Promise((r) => setTimeout(r, 20));
        return e.recordings();
      });
      await page.waitForFunction(() => (window as any).__engine.recordings()[10] !== null, undefined, {
        timeout: 10000,
      });
      return page.evaluate((early) => {
        const e = (window as any).__engine;
        const bell = e.census({ material: 1, fundamental: 1046.5, intervals: [] });
        const wood = e.census({ material: 0, fundamental: 523.25, intervals: [] });
        return { early, late: e.recordings(), bell, wood };
      }, early);
    }, failures);
    assert.deepEqual(
      run.early,
      new Array(12).fill(null),
      'nothing is swapped in before every recording has settled',
    );
    const present = run.late.map((r: unknown) => r !== null);
    assert.deepEqual(present, [
      true,
      false,
      false,
      true,
      false,
      false,
      false,
      false,
      true,
      true,
      true,
      false,
    ]);
    const seconds = run.late.map((r: { seconds: number } | null) => (r ? +r.seconds.toFixed(2) : null));
    assert.deepEqual(seconds, [0.21, null, null, 0.85, null, null, null, null, 1.5, 0.08, 2.62, null]);
    assert.deepEqual(
      run.bell,
      { oscillators: 4, noise: 1, recordings: 0 },
      'the truncated Bell sounds through its partials',
    );
    assert.deepEqual(run.wood, { oscillators: 0, noise: 0, recordings: 1 });
  });
});
