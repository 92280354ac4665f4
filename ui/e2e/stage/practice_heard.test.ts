// The practice tools as heard: the page's real output recorded on the audio clock, each onset
// judged against the beat time the tools promise.

import { describe, test, type TestContext } from 'node:test';
import assert from 'node:assert/strict';
import type { Page } from 'playwright-core';
import {
  hearingRig,
  injectProbe,
  judgeHeard,
  lateBeats,
  noteLateBeats,
  onsetsBetween,
  type HearingRig,
} from './heard_page.ts';
import { takenOnceMore, type Timing } from '../harness/takes.ts';
import { balls, openStage, pull, storedScene } from './stage_page.ts';

const waitClock = (page: Page, t: number) =>
  page.waitForFunction((at) => (window as any).__pendalo.page.stage.engine.now() >= at, t, { polling: 20 });

/** Onsets at least 0.1 s apart: a Wood strike's second transient comes 50 ms after its first. */
const heardBetween = (page: Page, from: number, to: number) => onsetsBetween(page, from, to, 0.1);

interface Pulled {
  page: Page;
  /** Beat 0 of the pulled ball, its beat length and tempo. */
  start: number;
  beat: number;
  bpm: number;
  /** Where the body's timing checks go. */
  timing: Timing;
}

/**
 * An empty Wood stage with these practice settings, recording from the start; a new ball pulled
 * and let go; then the body. Its timing checks are judged with what the machine did meanwhile
 * (see takenOnceMore); everything else it checks holds whatever the load.
 */
function recordedPull(
  t: TestContext,
  rig: HearingRig,
  practice: object,
  body: (p: Pulled) => Promise<void>,
): Promise<void> {
  return takenOnceMore(t, async (timing) => {
    const o = await openStage(rig.browser, rig.server.url, {
      storage: {
        'metronome.scene.v1': '[]',
        'metronome.material.v1': '0',
        'metronome.practice.v1': JSON.stringify({ countIn: 0, ...practice }),
      },
    });
    try {
      await injectProbe(o.page, rig.probe);
      const late = await lateBeats(o.page);
      await pull(o.page, [
        [640, 380],
        [800, 460],
        [960, 480],
      ]);
      const [ball] = await balls(o.page);
      await body({ page: o.page, start: ball!.start, beat: 60 / ball!.bpm, bpm: ball!.bpm, timing });
      await noteLateBeats(o.page, timing, late);
      assert.deepEqual(o.errors, []);
    } finally {
      await o.close();
    }
  });
}

describe('practice tools as heard', () => {
  const rig = hearingRig();

  test('a one-bar count-in clicks four times, the number counting, then the ball swings a beat after', (t) =>
    recordedPull(t, rig, { countIn: 1 }, async ({ page, start, beat, timing }) => {
      await page.waitForFunction(() => document.getElementById('count-in-number')!.textContent === '3');
      await waitClock(page, start + 1.6 * beat);
      judgeHeard(
        timing,
        await heardBetween(page, start - 4 * beat - 0.03, start + 1.5 * beat),
        [-4, -3, -2, -1, 0, 1].map((k) => start + k * beat),
        start,
      );
      assert.equal(await page.evaluate(() => document.getElementById('count-in-number')!.hidden), true);
    }));

  test("the trainer's first steps land on bar lines; the stored tempo stays the player's", (t) =>
    recordedPull(
      t,
      rig,
      { trainer: { on: true, step: 10, every: 1, unit: 'bars', target: 300 } },
      async ({ page, start, bpm, timing }) => {
        // Bars of 4: four beats at the pulled tempo, four 10 faster, four 20 faster.
        const expected: number[] = [];
        let at = start;
        for (const tempo of [bpm, bpm + 10, bpm + 20]) {
          for (let k = 0; k < 4; k++) {
            expected.push(at);
            at += 60 / tempo;
          }
        }
        await waitClock(page, at - 0.2);
        const line = await page.evaluate(() => document.getElementById('practice-readout')!.textContent);
        assert.match(line ?? '', new RegExp(`^${Math.round(bpm + 20)} → 300 BPM · 1 `));
        await waitClock(page, at + 0.1);
        judgeHeard(timing, await heardBetween(page, start - 0.03, at - 0.05), expected, start);
        assert.equal((await storedScene(page))![0].bpm, bpm);
      },
    ));

  test('play one bar, rest one: the resting bar is silent', (t) =>
    recordedPull(
      t,
      rig,
      { gap: { on: true, play: 1, mute: 1, random: 0 } },
      async ({ page, start, beat, timing }) => {
        await waitClock(page, start + 12.2 * beat);
        // Bars of 4: the first and third sound, the second rests.
        const expected = [0, 1, 2, 3, 8, 9, 10, 11].map((k) => start + beat * k);
        judgeHeard(timing, await heardBetween(page, start - 0.03, start + 11.5 * beat), expected, start);
      },
    ));
});
