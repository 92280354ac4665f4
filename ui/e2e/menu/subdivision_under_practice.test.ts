// A swinging ball's subdivision changed in the Scene tab while the gap trainer plans its beats:
// what the ball's schedule hands the page's engine around each change, read where the engine asks.

import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import type { Page } from 'playwright-core';
import { keys, sceneOf, withPage, menuRig } from './menu_page.ts';

const SUBDIVISION = '#scene-grid .card >> nth=0 >> .field-row >> nth=5 >> select';
/** 20 bpm: three seconds a beat, so a change can be placed well inside one, however late the
 *  scheduler's steps come on a busy machine. */
const BEAT = 3;

interface Handed {
  time: number;
  /** The audio clock when it was handed out. */
  now: number;
  /** The ball's subdivision then. */
  n: number;
  /** How far the engine had asked the schedule before: every strike earlier than that was due
   *  then, so handed out now it is late, however busy the machine. */
  asked: number;
}

/** Logs every strike the ball's schedule hands the engine from now on. */
function recordHanded(page: Page): Promise<void> {
  return page.evaluate(() => {
    const { stage } = (window as any).__pendalo.page;
    const schedule = stage.scene[0].schedule;
    const log: { time: number; now: number; n: number; asked: number }[] = ((window as any).__handed = []);
    const beatsUntil = schedule.beats_until.bind(schedule);
    let asked = -Infinity;
    schedule.beats_until = (horizon: number) => {
      const beats = beatsUntil(horizon);
      const n = stage.scene[0].subdivision;
      for (let i = 0; i < beats.length; i += 2)
        log.push({ time: beats[i], now: stage.engine.now(), n, asked });
      asked = Math.max(asked, horizon);
      return beats;
    };
  });
}

/**
 * Waits inside the page until the ball is `from`..`to` seconds into a beat, then picks the
 * subdivision there and then, so the change falls where the test means it to.
 */
async function changeWithinBeat(page: Page, subdivision: number, from: number, to: number): Promise<number> {
  const select = await page.locator(SUBDIVISION).elementHandle();
  return page.evaluate(
    async ([el, n, lo, hi, beat]) => {
      const { stage } = (window as any).__pendalo.page;
      for (;;) {
        const now = stage.engine.now();
        const into = (((now - stage.scene[0].start) % beat) + beat) % beat;
        if (into >= lo && into <= hi) {
          (el as HTMLSelectElement).value = String(n);
          el!.dispatchEvent(new Event('change', { bubbles: true }));
          return now as number;
        }
        await new Promise((r) => setTimeout(r, 5));
      }
    },
    [select, subdivision, from, to, BEAT] as const,
  );
}

const clockPast = (page: Page, t: number) =>
  page.waitForFunction((at) => (window as any).__pendalo.page.stage.engine.now() > at, t, { polling: 20 });

describe('a subdivision changed under the gap trainer', () => {
  const rig = menuRig();

  test('4 → 2 → 3 mid-beat: no strike twice, none late, each on its grid', async () => {
    await withPage(
      rig.browser,
      rig.server.url,
      {
        storage: {
          [keys.scene]: sceneOf({ bpm: 20, playing: true }).map((b) => ({ ...b, subdivision: 4 })),
          // Eight bars played before the first rest: nothing rests while the test listens.
          'metronome.practice.v1': { countIn: 0, gap: { on: true, play: 8, mute: 1, random: 0 } },
        },
      },
      async (page) => {
        await page.click('#menu-toggle');
        await recordHanded(page);
        // The log starts at any moment of a beat: wait for a strike of the first grid, or the
        // first change could come before the log saw one.
        await page.waitForFunction(() => (window as any).__handed.length > 0, undefined, { polling: 20 });
        // Beat k's first two quarters handed out, its third not: the old index points past the
        // new grid's half.
        const first = await changeWithinBeat(page, 2, 0.9, 1.35);
        // Beat k handed out, its half not: the old index would place the new first third, which
        // the engine had already asked past.
        await clockPast(page, first + BEAT);
        const second = await changeWithinBeat(page, 3, 1.1, 1.35);
        await clockPast(page, second + BEAT);
        const { start, handed } = await page.evaluate(() => ({
          start: (window as any).__pendalo.page.stage.scene[0].start as number,
          handed: (window as any).__handed as Handed[],
        }));

        const shown = handed.map((h) => (h.time - start).toFixed(3)).join(' ');
        handed.forEach((h, i) => {
          if (i > 0) assert.ok(h.time > handed[i - 1]!.time + 1e-6, `twice or out of order: ${shown}`);
          assert.ok(h.time >= h.asked - 1e-9, `handed out after its time: ${shown}`);
          // Every strike lies on the grid of the subdivision in force when it was handed out.
          const parts = ((h.time - start) / BEAT) * h.n;
          assert.ok(Math.abs(parts - Math.round(parts)) < 1e-6, `off the 1/${h.n} grid: ${shown}`);
        });
        // None lost: the old grid runs up to the change, the new one from its first strike on.
        const gaps = handed.slice(1).map((h, i) => h.time - handed[i]!.time);
        assert.ok(Math.max(...gaps) <= (BEAT * 2) / 3 + 1e-6, `a strike lost: ${shown}`);
        assert.deepEqual([...new Set(handed.map((h) => h.n))], [4, 2, 3], 'strikes under each subdivision');
      },
    );
  });
});
