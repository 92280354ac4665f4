import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import type { Page } from 'playwright-core';
import { clickAt, hearingRig, injectProbe, lateBeats, onsetsBetween, peakAfter } from './heard_page.ts';
import { takenOnceMore } from '../harness/takes.ts';
import { balls, openStage, pull, stored } from './stage_page.ts';

const waitClock = (page: Page, t: number) =>
  page.waitForFunction((at) => (window as any).__pendalo.page.stage.engine.now() >= at, t, { polling: 20 });

describe('what the stage sounds and shows', () => {
  const rig = hearingRig();

  /** The stage restored with `scene`, its output recorded from then on. */
  async function recorded(scene: object[]) {
    const o = await openStage(rig.browser, rig.server.url, {
      storage: { 'metronome.scene.v1': JSON.stringify(scene) },
    });
    await injectProbe(o.page, rig.probe);
    const [ball] = await balls(o.page);
    return { o, page: o.page, ball: ball! };
  }

  test('a pulled ball sounds each beat when its drawn swing turns', async () => {
    // Wood on a long thread: a low note with a clear strike and a quiet ring.
    const o = await openStage(rig.browser, rig.server.url, {
      storage: { 'metronome.scene.v1': '[]', 'metronome.material.v1': '0' },
    });
    try {
      const { page } = o;
      await injectProbe(page, rig.probe);
      await pull(page, [
        [640, 380],
        [800, 460],
        [960, 480],
      ]);
      const [ball] = await balls(page);
      assert.ok(ball!.sounding && ball!.bpm > 60, String(ball!.bpm));
      await waitClock(page, ball!.start + 6 * (60 / ball!.bpm));
      const { turns, offsets } = await page.evaluate(() => (window as any).__avProbe.measure());
      assert.ok(turns.length >= 4, `turns ${turns}`);
      for (const offset of offsets) {
        assert.ok(
          offset !== null && Math.abs(offset) <= 0.004,
          `onset − turn ${offsets.map((x: number | null) => x?.toFixed(4))}`,
        );
      }
      assert.deepEqual(o.errors, []);
    } finally {
      await o.close();
    }
  });

  test('a 5 s pause is silent and moves the next beat 5 s later', async () => {
    const { o, page, ball } = await recorded([
      { x: 0.5, length: 0.7, material: 0, bpm: 60, angle: 0.3, seq: 1, playing: true },
    ]);
    try {
      const pauseAt = await clickAt(page, 'pause-btn', ball.start + 2.3);
      assert.equal(await stored(page, 'metronome.paused.v1'), '1');
      const resumeAt = await clickAt(page, 'pause-btn', pauseAt + 5);
      await waitClock(page, resumeAt + 1.2);
      const heard = await page.evaluate(
        ([from, to]) => (window as any).__avProbe.onsetsBetween(from, to),
        [pauseAt + 0.15, resumeAt + 1.2],
      );
      // The stage's own reading of the paused span: the swing's start moved by it.
      const [shifted] = await balls(page);
      const span = shifted!.start - ball.start;
      assert.ok(span >= 5 && span < 5.1, String(span));
      const expected = shifted!.start + 3;
      assert.equal(heard.length, 1, `onsets ${heard} expected only ${expected}`);
      assert.ok(Math.abs(heard[0] - expected) < 0.002, `${heard[0]} vs ${expected}`);
    } finally {
      await o.close();
    }
  });

  test('a triplet ball with a silent beat: every strike on its third of a beat, none in the rest', (t) =>
    takenOnceMore(t, async (timing) => {
      // Organ at 60 bpm in threes, its bar strong, silent, normal: an Organ strike is a clean step.
      const scene = [
        {
          x: 0.5,
          length: 0.5,
          material: 5,
          bpm: 60,
          angle: 0.3,
          seq: 1,
          playing: true,
          subdivision: 3,
          accents: [3, 0, 1],
        },
      ];
      const { o, page, ball } = await recorded(scene);
      try {
        const s = ball.start;
        // The recording starts once the page is up, and a loaded machine may start the restored
        // swing late; the grid is judged over the second and third bars. A strike the engine
        // handed out after its time is a fault of timing: the take fails (or, where the machine
        // was loaded, is taken once more).
        await waitClock(page, s + 2.8);
        const lateAtStart = await lateBeats(page);
        await waitClock(page, s + 7);
        const late = (await lateBeats(page)) - lateAtStart;
        timing.check(() => assert.equal(late, 0, `${late} strikes handed out late`));
        const expected = [9, 10, 11, 15, 16, 17, 18, 19, 20].map((k) => s + k / 3);
        const heard = await onsetsBetween(page, s + 3 - 0.02, s + 6.9, 0.15);
        timing.check(() => {
          assert.equal(heard.length, expected.length, `heard ${heard}, expected ${expected}`);
          heard.forEach((h, k) =>
            assert.ok(Math.abs(h - expected[k]!) < 0.002, `strike ${k}: ${h} vs ${expected[k]}`),
          );
        });
        // Peaks: the strong beat above the normal one, its subdivisions about 12 dB below it.
        const [strong, normal, sub] = await Promise.all(
          [s + 6, s + 5, s + 16 / 3].map((at) => peakAfter(page, at)),
        );
        assert.ok(strong! > 1.2 * normal!, `strong ${strong} vs normal ${normal}`);
        assert.ok(sub! > 0.15 * normal! && sub! < 0.4 * normal!, `subdivision ${sub} vs normal ${normal}`);
        assert.deepEqual(o.errors, []);
      } finally {
        await o.close();
      }
    }));

  test('hiding the page pauses it and showing it resumes that pause only', async () => {
    const o = await openStage(rig.browser, rig.server.url);
    try {
      const { page } = o;
      const setVisibility = (state: string) =>
        page.evaluate((s) => {
          Object.defineProperty(document, 'visibilityState', { value: s, configurable: true });
          document.dispatchEvent(new Event('visibilitychange'));
        }, state);
      const paused = () => page.evaluate(() => (window as any).__pendalo.page.stage.paused as boolean);
      await setVisibility('hidden');
      assert.equal(await paused(), true);
      assert.equal(await stored(page, 'metronome.paused.v1'), '1');
      await setVisibility('visible');
      assert.equal(await paused(), false);
      await page.click('#pause-btn');
      await setVisibility('hidden');
      await setVisibility('visible');
      assert.equal(await paused(), true);
    } finally {
      await o.close();
    }
  });
});
