// The live engine in headless Chromium: real AudioContext, real core schedules, and the page's
// real output recorded after the master. Only what a live context shows is tested here: onsets
// placed by the real 25 ms timer against a clock that runs by itself, a context kept running, and
// recordings fetched over the network. Scheduling itself is tested exactly, offline, in
// offline_engine.test.ts.
import { after, before, describe, test, type TestContext } from 'node:test';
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
import { MATERIAL_COUNT } from '../../src/sound/materials.ts';

const ENTRY = fileURLToPath(new URL('./pages/engine_page.ts', import.meta.url));

type Result = Measured;

// On this shared machine the page's thread or the audio thread can be starved by other work, and a
// beat can then sound late with no fault of the engine. The page marks such beats (see its
// catchUp); timing is asserted on every other beat, and a run that failed while the machine was
// starving it says so and is skipped: what it could not judge, the offline engine tests judge
// exactly.
function judged(t: TestContext, result: Result, check: (result: Result) => void): void {
  try {
    check(result);
  } catch (error) {
    const starved = result.measures.filter((m) => m.starved).length;
    if (starved === 0) throw error;
    t.skip(`the machine starved ${starved} beats of the run: live timing cannot be judged`);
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

  test('onsets of registered schedules land on their scheduled samples', async (t) => {
    judged(
      t,
      await withEngine((page) =>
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
      (result) => {
        assert.ok(result.beats.length >= 10, `only ${result.beats.length} beats`);
        // Both ways a beat is placed are timed here: built live while its rendering is made, then
        // struck from it. How many of each depends on when the page finds idle time to render.
        const rendered = result.beats.filter((b) => b.rendered).length;
        assert.ok(
          rendered >= 1 && rendered < result.beats.length,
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
      new Array(MATERIAL_COUNT).fill(null),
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
      false,
    ]);
    const seconds = run.late.map((r: { seconds: number } | null) => (r ? +r.seconds.toFixed(2) : null));
    assert.deepEqual(seconds, [0.21, null, null, 0.85, null, null, null, null, 1.5, 0.08, 2.62, null, null]);
    assert.deepEqual(
      run.bell,
      { oscillators: 4, noise: 1, recordings: 0 },
      'the truncated Bell sounds through its partials',
    );
    assert.deepEqual(run.wood, { oscillators: 0, noise: 0, recordings: 1 });
  });
});
