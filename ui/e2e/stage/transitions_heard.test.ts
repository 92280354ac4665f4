// What the player hears when the scene passes through a pause, a storm of resizes or a stalled
// page: every beat once, whole, and on its grid (moved by a pause's span only).

import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import type { Page } from 'playwright-core';
import {
  clickAt,
  hearingRig,
  injectProbe,
  lateBeats,
  noteLateBeats,
  onsetsBetween,
  peakAfter,
} from './heard_page.ts';
import { takenOnceMore, type Timing } from '../harness/takes.ts';
import { balls, openStage, sceneClock, waitForClock } from './stage_page.ts';

const BEAT = 0.5;
/** Beats in a bar, by default. */
const BAR = 4;
/** A strike's partials rise for a while after its onset; the next beat is 0.5 s away. */
const GAP = 0.15;

const near = (actual: number, expected: number, tolerance: number, what: string) =>
  assert.ok(
    Math.abs(actual - expected) <= tolerance,
    `${what}: ${actual} is not ${expected} (±${tolerance})`,
  );

describe('beats heard through a pause, a resize storm and a stall', () => {
  const rig = hearingRig();

  /** One Organ ball at 120 bpm, restored as playing, its output recorded: an Organ strike is a
   *  clean step in the recording. */
  async function swinging() {
    const scene = [{ x: 0.5, length: 0.5, material: 5, bpm: 120, angle: 0.3, seq: 1, playing: true }];
    const opened = await openStage(rig.browser, rig.server.url, {
      storage: { 'metronome.scene.v1': JSON.stringify(scene) },
    });
    await injectProbe(opened.page, rig.probe);
    const [ball] = await balls(opened.page);
    return { opened, page: opened.page, start: ball!.start };
  }
  /** The first beat of the grid from `start` at least `ahead` s after now. */
  const beatAfter = async (page: Page, start: number, ahead: number) =>
    start + Math.ceil(((await sceneClock(page)) + ahead - start) / BEAT) * BEAT;
  /** Heard onsets on the expected grid, each within 2 ms; `beatZero`: the first is a start's
   *  beat 0, judged on its own. */
  const judgeGrid = (timing: Timing, heard: number[], expected: number[], what: string, beatZero = false) => {
    if (beatZero) timing.check(() => near(heard[0] ?? NaN, expected[0]!, 0.002, `beat 0; ${what}`), true);
    timing.check(() => {
      assert.equal(heard.length, expected.length, what);
      heard.forEach((h, k) => near(h, expected[k]!, 0.002, `strike ${k}; ${what}`));
    });
  };

  test('a pause 30 ms before a beat: nothing while paused, then that beat once on the moved grid', (t) =>
    takenOnceMore(t, async (timing) => {
      const { opened, page, start } = await swinging();
      try {
        const late = await lateBeats(page);
        const due = await beatAfter(page, start, 0.6);
        await clickAt(page, 'pause-btn', due - 0.03);
        // The stage's own pause moment: the click's handler may run past a render quantum.
        const pausedAt: number = await page.evaluate(() => (window as any).__pendalo.page.stage.pausedAt);
        const resumedAt = await clickAt(page, 'pause-btn', pausedAt + 1);
        await waitForClock(page, resumedAt + 1.3);
        const [moved] = await balls(page);
        const span = moved!.start - start;
        timing.check(() => assert.ok(span >= 1 && span < 1.1, `paused for ${span} s`));
        assert.deepEqual(await onsetsBetween(page, pausedAt + 0.005, resumedAt), [], 'struck while paused');
        // The first beat due after the pause moment, then the grid on, all moved by the span.
        const first = start + Math.ceil((pausedAt - start) / BEAT) * BEAT + span;
        const expected = [0, 1, 2].map((k) => first + k * BEAT);
        const heard = await onsetsBetween(page, first - 0.02, first + 2.5 * BEAT, GAP);
        judgeGrid(timing, heard, expected, `heard ${heard}, expected ${expected} after resuming`);
        await noteLateBeats(page, timing, late);
        assert.deepEqual(opened.errors, []);
      } finally {
        await opened.close();
      }
    }));

  test('a scene stored paused waits at its stored point; after Resume its first beat comes one start lead after the press', (t) =>
    takenOnceMore(t, async (timing) => {
      const angle = 0.3;
      const scene = [{ x: 0.5, length: 0.5, material: 5, bpm: 120, angle, seq: 1, playing: true }];
      const opened = await openStage(rig.browser, rig.server.url, {
        storage: { 'metronome.scene.v1': JSON.stringify(scene), 'metronome.paused.v1': '1' },
      });
      const { page } = opened;
      try {
        await injectProbe(page, rig.probe);
        await page.evaluate(() => (window as any).__pendalo.page.tick(performance.now()));
        const held = await page.evaluate(() => {
          const { stage } = (window as any).__pendalo.page;
          const b = stage.scene[0];
          return {
            lead: b.start - stage.pausedAt,
            drawn: [b.lastX, b.lastY],
            stored: [
              b.pivot.x + b.thread * Math.sin(b.homeAngle),
              b.pivot.y + b.thread * Math.cos(b.homeAngle),
            ],
          };
        });
        // Paused before the ball started: its whole start lead is still ahead of the frozen clock.
        assert.ok(held.lead >= 0.06 - 1e-9, `the start lead left at the pause: ${held.lead} s`);
        held.drawn.forEach((v, i) => near(v, held.stored[i]!, 0.01, 'the ball drawn at its stored point'));
        const late = await lateBeats(page);
        const asked = (await sceneClock(page)) + 0.3;
        const pressed = await clickAt(page, 'pause-btn', asked);
        const [ball] = await balls(page);
        // The clock the press was handled at lies between the moment asked and the click's return.
        const resumed = ball!.start - held.lead;
        assert.ok(
          resumed >= asked && resumed <= pressed,
          `resumed at ${resumed}, pressed ${asked}..${pressed}`,
        );
        await waitForClock(page, ball!.start + 2 * BEAT + 0.2);
        const heard = await onsetsBetween(page, resumed, ball!.start + 2 * BEAT + 0.1, GAP);
        const expected = [0, 1, 2].map((k) => ball!.start + k * BEAT);
        judgeGrid(
          timing,
          heard,
          expected,
          `heard ${heard}, expected ${expected} after the press at ${resumed}`,
          true,
        );
        await noteLateBeats(page, timing, late);
        assert.deepEqual(opened.errors, []);
      } finally {
        await opened.close();
      }
    }));

  test('a storm of forty resizes leaves one unbroken beat grid', (t) =>
    takenOnceMore(t, async (timing) => {
      const { opened, page, start } = await swinging();
      try {
        const late = await lateBeats(page);
        await waitForClock(page, start + 0.7);
        const first = await beatAfter(page, start, 0.05);
        // A window edge dragged by hand: a resize every 16 ms.
        for (let i = 0; i < 40; i++) {
          await page.setViewportSize({ width: 1280 - 6 * i, height: 800 - 3 * (i % 7) });
          await new Promise((r) => setTimeout(r, 16));
        }
        const end = (await sceneClock(page)) + 0.6;
        await waitForClock(page, end + 0.2);
        const [after] = await balls(page);
        assert.equal(after!.start, start, 'the swing was restarted');
        const expected: number[] = [];
        for (let at = first; at < end; at += BEAT) expected.push(at);
        const heard = await onsetsBetween(page, first - 0.02, end, GAP);
        judgeGrid(timing, heard, expected, `heard ${heard}, expected ${expected}`);
        await noteLateBeats(page, timing, late);
        assert.deepEqual(opened.errors, []);
      } finally {
        await opened.close();
      }
    }));

  test("a 250 ms stall across a beat's hand-out: that beat once, late, at its level", (t) =>
    takenOnceMore(t, async (timing) => {
      const { opened, page, start } = await swinging();
      try {
        const late = await lateBeats(page);
        const due = await beatAfter(page, start, 0.6);
        // The page's thread blocks from 150 ms before the beat: its hand-out (from 100 ms before)
        // falls inside the stall, and its time passes before the scheduler runs again.
        await page.evaluate(`new Promise((resolve) => {
          const engine = window.__pendalo.page.stage.engine;
          const poll = () => {
            if (engine.now() >= ${due - 0.15}) {
              const until = performance.now() + 250;
              while (performance.now() < until);
              resolve();
            } else setTimeout(poll, 2);
          };
          poll();
        })`);
        // A bar later comes the same beat of the bar, with the same accent, on time.
        await waitForClock(page, due + BAR * BEAT + 0.2);
        const heard = await onsetsBetween(page, due - BEAT - 0.02, due + 2 * BEAT + 0.01, GAP);
        const what = `heard ${heard} around ${due}`;
        // The stalled beat is handed out late by design: only others tell of the machine.
        await noteLateBeats(page, timing, late + 1);
        timing.check(() => {
          assert.equal(heard.length, 4, what);
          near(heard[0]!, due - BEAT, 0.002, `the beat before; ${what}`);
          assert.ok(heard[1]! >= due - 0.0005 && heard[1]! < due + 0.25, `the stalled beat; ${what}`);
          near(heard[2]!, due + BEAT, 0.002, `the beat after; ${what}`);
        });
        if (heard.length === 4) {
          const level = (await peakAfter(page, heard[1]!)) / (await peakAfter(page, due + BAR * BEAT));
          assert.ok(level > 0.8 && level < 1.2, `the late beat at ${level} of an on-time beat's level`);
        }
        assert.deepEqual(opened.errors, []);
      } finally {
        await opened.close();
      }
    }));
});
