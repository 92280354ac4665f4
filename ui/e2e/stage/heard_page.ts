// What the stage's hearing tests do to the real page: record its output, act at a moment of the
// audio clock, and read onsets and levels back from the recording.

import assert from 'node:assert/strict';
import { after, before } from 'node:test';
import { fileURLToPath } from 'node:url';
import type { Browser, Page } from 'playwright-core';
import { bundleForTest, launchBrowser, serveDist, type DistServer } from '../harness/index.ts';
import type { Timing } from '../harness/takes.ts';

const PROBE = fileURLToPath(new URL('./av_probe.ts', import.meta.url));

/** What a hearing test file shares: one browser, the built page served, the recording probe
 *  bundled. Called inside the file's describe, it fills the fields before the first test. */
export interface HearingRig {
  browser: Browser;
  server: DistServer;
  probe: string;
}

export function hearingRig(): HearingRig {
  const rig = {} as HearingRig;
  before(async () => {
    rig.browser = await launchBrowser();
    rig.server = await serveDist();
    rig.probe = await bundleForTest(PROBE);
  });
  after(async () => {
    await rig.browser?.close();
    await rig.server?.close();
  });
  return rig;
}

/** Injects the recording probe (built by bundleForTest from av_probe.ts) and starts recording;
 *  `dense`: it also draws a frame every 4 ms (see the probe). */
export async function injectProbe(page: Page, script: string, dense = false): Promise<void> {
  await page.addScriptTag({ content: script, type: 'module' });
  await page.waitForFunction(() => (window as any).__avProbe);
  await page.evaluate((d) => (window as any).__avProbe.start(d), dense);
}

/** Runs in the page: waits until the audio clock reaches `t`, then clicks the button. Gives the
 *  clock as the click returned. */
export function clickAt(page: Page, id: string, t: number): Promise<number> {
  // A string, so the test loader cannot wrap the polling function in a helper the page lacks.
  return page.evaluate(`new Promise((resolve) => {
    const engine = window.__pendalo.page.stage.engine;
    const poll = () => {
      if (engine.now() >= ${t}) {
        document.getElementById(${JSON.stringify(id)}).click();
        resolve(engine.now());
      } else setTimeout(poll, 2);
    };
    poll();
  })`) as Promise<number>;
}

/** Onsets on the audio clock in [from, to), at least `gap` s apart. Start a window just before a
 *  beat: a note already ringing at its start would count as an onset there. */
export function onsetsBetween(page: Page, from: number, to: number, gap = 0.05): Promise<number[]> {
  return page.evaluate(
    ([f, t, g]) => (window as any).__avProbe.onsetsBetween(f, t, 0.004, g),
    [from, to, gap],
  );
}

/** The largest recorded sample in the 50 ms after `t`. */
export function peakAfter(page: Page, t: number): Promise<number> {
  return page.evaluate((at) => (window as any).__avProbe.peakAfter(at, 0.05), t);
}

/** Strikes the page's engine has handed out after their time since it started: a machine that
 *  starves the page's scheduler shows here. */
export function lateBeats(page: Page): Promise<number> {
  return page.evaluate(() => (window as any).__pendalo.page.stage.engine.lateBeats as number);
}

/** Notes the strikes handed out late since `before` (a count from lateBeats) as the machine's
 *  starving of the take. */
export async function noteLateBeats(page: Page, timing: Timing, before: number): Promise<number> {
  const late = (await lateBeats(page)) - before;
  if (late > 0) timing.starvedBy(`${late} strikes handed out late`);
  return late;
}

/** Heard onsets judged against the expected ones, each within 2 ms, none missing and none extra;
 *  `beatZero`: the time of a fresh start's first beat among them, judged on its own. */
export function judgeHeard(timing: Timing, heard: number[], expected: number[], beatZero?: number): void {
  const shown = `heard ${heard.map((t) => t.toFixed(4))} expected ${expected.map((t) => t.toFixed(4))}`;
  if (beatZero !== undefined)
    timing.check(
      () =>
        assert.ok(
          heard.some((t) => Math.abs(t - beatZero) < 0.002),
          `beat 0 at ${beatZero.toFixed(4)}: ${shown}`,
        ),
      true,
    );
  timing.check(() => {
    assert.equal(heard.length, expected.length, shown);
    heard.forEach((t, i) => assert.ok(Math.abs(t - expected[i]!) < 0.002, shown));
  });
}
