// A take fed through the page's listening seam, as capture would feed it: two balls in three
// against four, one played 20 ms late and the other 10 ms early, a beat of each left out and two
// onsets between the beats. The page must mark the hits on the arcs, say and keep the take, hand
// it to the journal and show its figures in the Timing tab.

import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import type { Page } from 'playwright-core';
import { keys, menuRig, openMenuOn, storedJson, texts, withPage } from './menu_page.ts';

const LATE = 0.02;
const EARLY = -0.01;

/** Graphite balls, so the marks' warm and cool colours stand out from the bodies. */
const scene = [
  { x: 0.33, length: 0.3, material: 12, bpm: 90, playing: true, seq: 1 },
  // Three beats in the lead's bar of four, a tenth of a beat after the lead's: no beat of one
  // ball falls within 80 ms of the other's.
  { x: 0.66, length: 0.3, material: 12, bpm: 67.5, offset: 0.1, playing: true, seq: 2 },
];

interface Fed {
  t0: number;
  tEnd: number;
  /** Each ball's strikes in the take, and the onset fed for each (null: left out). */
  balls: { strikes: number[]; onsets: (number | null)[] }[];
  extra: number[];
  /** Whether the live hit's ring showed warm once the ball had swung off it, and after its fade. */
  markShown: boolean;
  markGone: boolean;
  marks: { seq: number; offsetMs: number }[];
}

/** Plays the take in the page: most onsets fed in one batch after 3.5 s, one of the lead's
 *  heard live so that its mark can be seen drawn and fading. */
async function playTake(page: Page): Promise<Fed> {
  // The test's loader names the inner functions below through a helper the page lacks.
  await page.evaluate('window.__name ??= (f) => f');
  return page.evaluate(
    async ({ late, early }) => {
      const seam = (window as any).__pendalo;
      const { stage, loop } = seam.page;
      const listen = seam.listen;
      const now = (): number => stage.engine.now();
      const until = (done: () => boolean) =>
        new Promise<void>((resolve) => {
          const look = () => (done() ? resolve() : requestAnimationFrame(look));
          look();
        });
      const balls = [...stage.scene].sort((a: any, b: any) => a.seq - b.seq);
      const strikesOf = (b: any, from: number, to: number): number[] => {
        const d = b.schedule.beat_duration;
        const out: number[] = [];
        for (let k = Math.max(0, Math.ceil((from - b.start) / d)); b.start + k * d <= to; k++)
          out.push(b.start + k * d);
        return out;
      };
      const offsets = [late, early];
      const fed = new Set<number>();
      const feedUpTo = (t0: number, to: number) => {
        const onsets: number[] = [];
        balls.forEach((b: any, i: number) =>
          strikesOf(b, t0, to).forEach((s, j) => {
            // The second beat of each ball in the take is left out.
            if (j === 1 || fed.has(s)) return;
            fed.add(s);
            onsets.push(s + offsets[i]!);
          }),
        );
        listen.heard(onsets.sort((a, b) => a - b).map((time) => ({ time, strength: 1 })));
      };

      await until(() => balls.every((b: any) => b.sounding && now() > b.start + 0.1));
      const t0 = now();
      listen.takeStarted(t0);
      await until(() => now() > t0 + 3.5);
      feedUpTo(t0, now() - 0.2);
      // Two onsets far from every strike: extra.
      const all = balls.flatMap((b: any) => strikesOf(b, t0, now()));
      const extra: number[] = [];
      for (let t = t0 + 0.3; extra.length < 2 && t < now() - 0.2; t += 0.013)
        if (all.every((s: number) => Math.abs(s - t) > 0.17)) (extra.push(t), (t += 0.5));
      listen.heard(extra.map((time) => ({ time, strength: 1 })));

      // The lead's next beat heard live, its ring looked at once the ball has swung off it.
      const next = strikesOf(balls[0], now() + 0.05, now() + 2)[0]!;
      await until(() => now() > next + late + 0.01);
      feedUpTo(t0, next);
      const lead = balls[0];
      const angle = lead.motion.angle_at(next + late);
      const r = Math.max(3, 0.3 * stage.layout.ballRadius);
      const cx = lead.pivot.x + lead.thread * Math.sin(angle);
      const cy = lead.pivot.y + lead.thread * Math.cos(angle);
      const ctx = (document.getElementById('stage') as HTMLCanvasElement).getContext('2d')!;
      const scale = ctx.getTransform().a;
      const warm = () =>
        Array.from({ length: 12 }, (_, i) => (i * Math.PI) / 6).filter((a) => {
          const [red, , blue] = ctx.getImageData(
            Math.round((cx + r * Math.cos(a)) * scale),
            Math.round((cy + r * Math.sin(a)) * scale),
            1,
            1,
          ).data;
          return red! > 140 && red! - blue! > 60;
        }).length;
      await until(() => loop.picture.time > next + late + 0.3);
      const markShown = warm() >= 3;
      await until(() => loop.picture.time > next + late + 2);
      const markGone = warm() === 0;

      const tEnd = next + 0.1;
      await until(() => now() > tEnd + 0.05);
      feedUpTo(t0, tEnd);
      const marks = loop.hits.map((m: any) => ({ seq: m.seq, offsetMs: m.offsetMs }));
      listen.takeEnded(tEnd);
      return {
        t0,
        tEnd,
        balls: balls.map((b: any, i: number) => {
          const strikes = strikesOf(b, t0, tEnd);
          return { strikes, onsets: strikes.map((s, j) => (j === 1 ? null : s + offsets[i]!)) };
        }),
        extra,
        markShown,
        markGone,
        marks,
      };
    },
    { late: LATE, early: EARLY },
  );
}

describe('a take heard', () => {
  const rig = menuRig();

  test('three against four, one ball late, one early, beats missed and extra: marked, said, kept and shown', async () => {
    await withPage(rig.browser, rig.server.url, { storage: { [keys.scene]: scene } }, async (page) => {
      const take = await playTake(page);
      // What the figures must be, from what was fed: an onset counts inside the take only.
      const expected = take.balls.map((b) => {
        const hit = b.onsets.filter((t) => t !== null && t >= take.t0 && t <= take.tEnd).length;
        return { hit, missed: b.strikes.length - hit };
      });
      assert.ok(expected[0]!.hit >= 4 && expected[1]!.hit >= 3, JSON.stringify(expected));
      assert.equal(take.extra.length, 2);

      assert.equal(take.markShown, true, "the live hit's ring is drawn where the ball was");
      assert.equal(take.markGone, true, 'and fades away');
      assert.ok(take.marks.some((m) => m.seq === 1 && Math.abs(m.offsetMs - 20) < 0.01));
      assert.ok(take.marks.some((m) => m.seq === 2 && Math.abs(m.offsetMs + 10) < 0.01));

      const beats = expected[0]!.hit + expected[1]!.hit;
      const missed = expected[0]!.missed + expected[1]!.missed;
      const said = await texts(page, '#announcer div');
      assert.ok(
        said.some((line) =>
          new RegExp(
            `^Take: ${beats} beats played, \\d+ ms late on average, spread \\d+ ms, ${missed} missed, 2 extra\\.$`,
          ).test(line),
        ),
        said.join(' | '),
      );

      const kept = await storedJson(page, 'metronome.takes.v1');
      assert.equal(kept.length, 1);
      assert.deepEqual(
        kept[0].balls.map((b: any) => [b.ball, b.beats, b.meanMs, b.spreadMs, b.missed]),
        [
          [1, expected[0]!.hit, 20, 0, expected[0]!.missed],
          [2, expected[1]!.hit, -10, 0, expected[1]!.missed],
        ],
      );
      assert.equal(kept[0].extra, 2);
      const open = await storedJson(page, 'metronome.journalopen.v1');
      assert.deepEqual(
        open?.takes.map((t: any) => [t.beats, t.meanMs]),
        [[beats, kept[0].meanMs]],
      );

      const plotsModule = () => rig.server.requests.filter((r) => r === '/assets/timing-plots.js').length;
      assert.equal(plotsModule(), 0, 'nothing of the plots is fetched before the tab is shown');
      await openMenuOn(page, 'timing');
      const rows = await page
        .locator('#timing-balls-table tbody tr')
        .evaluateAll((trs) => trs.map((tr) => [...tr.querySelectorAll('td')].map((td) => td.textContent)));
      assert.deepEqual(
        rows.map((r) => [r[0]!.replace(/ · .*/, ''), r[1], r[2], r[3], r[6]]),
        [
          ['Ball 1', String(expected[0]!.hit), '+20.0', '0.0', String(expected[0]!.missed)],
          ['Ball 2', String(expected[1]!.hit), '-10.0', '0.0', String(expected[1]!.missed)],
          ['All', String(beats), rows[2]![2], rows[2]![3], String(missed)],
        ],
      );
      assert.ok((await texts(page, '#timing-bar-table tbody tr')).length >= 3, 'the beats of the bar');
      assert.match((await texts(page, '#timing-summary'))[0]!, new RegExp(`Extra 2$`));
      await page.waitForSelector('#timing-offsets-plot[data-drawn="true"] canvas');
      await page.waitForSelector('#timing-histogram-plot[data-drawn="true"] canvas');
      assert.equal(plotsModule(), 1);

      // Following the early ball alone: the lead's row leaves the table.
      await page.locator('#timing-follow-balls input[data-seq="1"]').uncheck();
      assert.deepEqual(
        (await texts(page, '#timing-balls-table tbody tr td:first-child')).map((t) => t.replace(/ · .*/, '')),
        ['Ball 2', 'All'],
      );
    });
  });
});
