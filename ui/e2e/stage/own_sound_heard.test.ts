import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import type { Page } from 'playwright-core';
import { hearingRig, injectProbe } from './heard_page.ts';
import { balls, openStage } from './stage_page.ts';
import { hangOwnSound } from '../harness/own_sound_wav.ts';

const waitClock = (page: Page, t: number) =>
  page.waitForFunction((at) => (window as any).__pendalo.page.stage.engine.now() >= at, t, { polling: 20 });

describe("a player's own sound", () => {
  const rig = hearingRig();

  test('imported from a file and given to a ball, it sounds its attack on every beat', async () => {
    const scene = [{ x: 0.5, length: 0.5, material: 0, bpm: 120, seq: 1, playing: true }];
    const o = await openStage(rig.browser, rig.server.url, {
      storage: { 'metronome.scene.v1': JSON.stringify(scene) },
    });
    try {
      const { page } = o;
      await injectProbe(page, rig.probe);
      await page.click('#menu-toggle');
      await hangOwnSound(page);
      const [ball] = await balls(page);
      const played = await page.evaluate(() =>
        [...(window as any).__pendalo.page.stage.engine.metronomes.values()].map((t: any) => t.material),
      );
      assert.deepEqual(played, [13], 'the ball plays the own sound, past the built-ins');
      const stored = await page.evaluate(() => JSON.parse(localStorage.getItem('metronome.scene.v1')!));
      assert.equal(stored[0].material, 0, 'the built-in stays as the fallback');
      assert.match(stored[0].sound, /^[0-9a-z]+$/);
      const beat = 60 / ball!.bpm;
      await waitClock(page, ball!.start + 4.2 * beat);
      const heard: number[] = await page.evaluate(
        ([from, to]) => (window as any).__avProbe.onsetsBetween(from, to),
        [ball!.start - 0.03, ball!.start + 3.9 * beat],
      );
      const expected = [0, 1, 2, 3].map((k) => ball!.start + k * beat);
      assert.equal(heard.length, expected.length, `onsets ${heard} expected ${expected}`);
      // The recording's 120 ms of silence is gone: its attack falls on the beat.
      heard.forEach((t, k) => assert.ok(Math.abs(t - expected[k]!) < 0.001, `${t} vs ${expected[k]}`));
      assert.deepEqual(o.errors, []);
    } finally {
      await o.close();
    }
  });
});
