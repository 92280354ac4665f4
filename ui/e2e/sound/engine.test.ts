// The live engine in headless Chromium: real AudioContext, real core schedules, and the page's
// real output recorded after the master. Only what a live context shows is tested here: onsets
// placed by the real 25 ms timer against a clock that runs by itself, a context kept running, and
// recordings fetched over the network. Scheduling itself is tested exactly, offline, in
// offline_engine.test.ts.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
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
import { takenOnceMore, type Timing } from '../harness/takes.ts';
import { MATERIAL_COUNT } from '../../src/sound/materials.ts';
import { sampleTable } from '../../src/sound/sample_table.ts';

const ENTRY = fileURLToPath(new URL('./pages/engine_page.ts', import.meta.url));

type Result = Measured;
type Beat = Result['beats'][number];
type Measure = Result['measures'][number];

// On this shared machine the page's thread or the audio thread can be starved by other work, and a
// beat can then sound late with no fault of the engine. The page marks such beats (see its
// catchUp and placedBy); timing is judged on every other beat, and a run in which the machine
// starved most of them is taken once more. What load cannot change (accents, renderings, beats
// placed where the page saw them) is judged in every take.

/** A starved beat sounds at once when its notes arrive: after its time, within a scheduler step
 *  or two. An onset there is that beat's own, late. */
const STARVED_LATE = 0.15;

/** Frames between the beat's instant and its onset: the first frame at or after it (allowing for
 *  rounding of time x rate). */
const exact = (offset: number | null) => offset !== null && offset >= -1e-6 && offset < 1;

function judgeTiming(result: Result, timing: Timing): void {
  const pairs = result.beats.map((b, i) => [b, result.measures[i]!] as [Beat, Measure]);
  const starved = pairs.filter(([, m]) => m.starved);
  if (starved.length > 0) timing.starvedBy(`${starved.length} of ${pairs.length} beats starved`);
  const kept = pairs.filter(([, m]) => !m.starved);
  const offAt = (list: [Beat, Measure][]) =>
    list
      .filter(([, m]) => !exact(m.onset))
      .map(([b, m]) => `beat at ${b.time} sounded ${m.onset} frames off`);
  // Each schedule's beat 0, placed by register itself: what a fresh release hears first.
  const firsts = pairs.filter(([b, m], i) => !m.starved && pairs.findIndex(([c]) => c.from === b.from) === i);
  timing.check(() => assert.deepEqual(offAt(firsts), [], 'beat 0'), true);
  timing.check(() => {
    assert.ok(
      kept.length * 2 >= pairs.length,
      `the machine starved ${starved.length} of ${pairs.length} beats`,
    );
    assert.deepEqual(offAt(kept), []);
  });
  // An onset that belongs to no beat, unless a starved beat sounded late there.
  const extra = result.extraOnsets.filter(
    (at) => !starved.some(([b]) => at >= b.time - 1e-6 && at <= b.time + STARVED_LATE),
  );
  timing.check(() => assert.deepEqual(extra, [], 'onsets that belong to no beat'));
}

/** The two schedules' tones: Organ alone, and a fifth on material 6. */
const TONES = [
  { material: 5, fundamental: 130.81, intervals: [] },
  { material: 6, fundamental: 98, intervals: [0, 7] },
];

/** An accented beat (the engine's soft accent) sounds its tone this much louder than the plain
 *  beats of its schedule: 1.4 times or more by its levels; the rings of earlier beats blur it. */
const ACCENT_LOUDER = 1.15;
/** Beat 0 sounds at least this share of its schedule's later accented beats. */
const AS_LOUD = 0.85;

/** What sounded, not what the schedule said: each schedule's accented beats louder in its own
 *  tone than its plain ones, and its beat 0 as loud as its later accented beats. Each beat's
 *  level is taken from its onset, so a beat the machine made late counts as well; one with no
 *  onset near its time (its timing is judged apart) has no level to judge. */
function judgeAccents(result: Result, timing: Timing): void {
  const level = (list: number[]) => list.sort((a, b) => a - b)[Math.floor(list.length / 2)]!;
  const heard = TONES.map((_, from) =>
    result.beats
      .map((b, i) => ({ b, m: result.measures[i]! }))
      .filter(({ b, m }) => b.from === from && m.onset !== null)
      .map(({ b, m }) => ({ time: b.time, accent: b.accent, tone: m.tones[from]! })),
  );
  const faint: string[] = [];
  const zero: string[] = [];
  heard.forEach((beats, from) => {
    const [first, ...later] = beats;
    const plain = level(later.filter((b) => !b.accent).map((b) => b.tone));
    const accents = later.filter((b) => b.accent);
    for (const b of accents)
      if (b.tone < ACCENT_LOUDER * plain)
        faint.push(`schedule ${from}: the accent at ${b.time} at ${b.tone} (plain ${plain})`);
    if (first && accents.length > 0 && first.tone < AS_LOUD * level(accents.map((b) => b.tone)))
      zero.push(
        `schedule ${from}: beat 0 at ${first.tone}, its later accents at ${level(accents.map((b) => b.tone))}`,
      );
  });
  assert.ok(
    heard.some((beats) => beats.slice(1).some((b) => b.accent)),
    'a later accent to judge beat 0 by',
  );
  timing.check(() => assert.deepEqual(zero, [], 'beat 0 sounds its accent'), true);
  timing.check(() => assert.deepEqual(faint, [], 'accents sound louder'));
}

/** Seconds of sound in a WAV file, read from its own format and data chunks. */
function wavSeconds(bytes: Buffer): number {
  let rate = 0;
  let frameBytes = 0;
  for (let at = 12; at + 8 <= bytes.length;) {
    const id = bytes.toString('latin1', at, at + 4);
    const size = bytes.readUInt32LE(at + 4);
    if (id === 'fmt ') {
      rate = bytes.readUInt32LE(at + 12);
      frameBytes = bytes.readUInt16LE(at + 20);
    } else if (id === 'data') return size / frameBytes / rate;
    at += 8 + size + (size & 1);
  }
  throw new Error('no data chunk');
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

  test('onsets of registered schedules land on their scheduled samples', (t) =>
    takenOnceMore(t, async (timing) => {
      const result = await withEngine((page) =>
        page.evaluate(async (tones) => {
          const e = (window as any).__engine;
          e.play(240, tones[0]);
          e.play(100, tones[1]);
          await e.wait(1.2);
          // Forgotten renderings make the next beats of each schedule be built live again.
          e.engine.rendered.clear();
          await e.wait(0.9);
          e.stop(0);
          e.stop(1);
          await e.wait(0.25);
          return e.measure(tones.map((t) => t.fundamental)) as Promise<Result>;
        }, TONES),
      );
      assert.ok(result.beats.length >= 10, `only ${result.beats.length} beats`);
      assert.equal(result.sampleRate, 44100);
      // Every beat was placed by a call the page watched (register or the step): a beat with no
      // placing time would count as starved and escape judgement.
      assert.deepEqual(
        result.beats.filter((b) => !Number.isFinite(b.placedBy)).map((b) => b.time),
        [],
        'beats whose placing nobody saw',
      );
      // Both ways a beat is placed are timed here: built live while its rendering is made, then
      // struck from it. How many of each depends on when the page finds idle time to render.
      const rendered = result.beats.filter((b) => b.rendered).length;
      assert.ok(
        rendered >= 1 && rendered < result.beats.length,
        `${rendered} of ${result.beats.length} beats struck from renderings`,
      );
      assert.deepEqual(
        result.beats
          .filter((b) => b.from === 0)
          .slice(0, 5)
          .map((b) => b.accent),
        [true, false, false, false, true],
      );
      judgeTiming(result, timing);
      judgeAccents(result, timing);
    }));

  test('a context that stops running is asked to run again, unless paused; resume waits until it runs', async () => {
    const states = await withEngine((page) => page.evaluate(() => (window as any).__engine.suspensions()));
    assert.deepEqual(states, { playing: 'running', paused: 'suspended', resumed: 'running' });
  });

  test('recordings arrive together; one that fails to load sounds through its partials, silently', async () => {
    const wav = readFileSync(new URL('../../../samples/bell.wav', import.meta.url));
    const broken: Record<string, Route> = {
      '/samples/bell.wav': { type: 'audio/x-wav', body: wav.subarray(0, 20000) }, // truncated
      '/samples/gong.wav': { type: 'audio/x-wav', body: '<!doctype html><p>not here</p>' },
      '/samples/deep-bell.wav': { status: 404, body: 'not found' },
    };
    const failures: Record<string, Route> = { ...broken, '/samples/timpani.wav': { delayMs: 1500 } };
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
    // What each material should end with, by the rule: a recording where the table has one and
    // it arrived whole (late or not), lasting what its own header says; none elsewhere.
    const expected = sampleTable.map((ref) => {
      const route = ref?.url.replace(/^\./, '');
      if (!route || route in broken) return null;
      return +wavSeconds(readFileSync(new URL(`../../..${route}`, import.meta.url))).toFixed(2);
    });
    assert.ok(expected.filter((s) => s !== null).length >= 4, 'some recordings are expected to arrive');
    const seconds = run.late.map((r: { seconds: number } | null) => (r ? +r.seconds.toFixed(2) : null));
    assert.deepEqual(seconds, expected);
    assert.deepEqual(
      run.bell,
      { oscillators: 4, noise: 1, recordings: 0 },
      'the truncated Bell sounds through its partials',
    );
    assert.deepEqual(run.wood, { oscillators: 0, noise: 0, recordings: 1 });
  });
});
