// A frame whose callback starts late (other work held the page's thread) must still draw the
// swing at its own moment: the picture's time follows the animation frames' timestamps, not the
// clock when each callback happens to run.

import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { hearingRig } from './heard_page.ts';
import { openStage } from './stage_page.ts';

/** Every fifth animation frame's callback starts this late. */
const LATE_MS = 8;

/** Wraps the page's animation frames: every fifth callback runs LATE_MS after its frame began,
 *  and each frame's timestamp, lateness and the stage's picture time afterwards are kept. */
const LATE_FRAMES = `(() => {
  const request = window.requestAnimationFrame.bind(window);
  let n = 0;
  window.__lateFrames = [];
  window.requestAnimationFrame = (cb) =>
    request((ts) => {
      const late = ++n % 5 === 0;
      if (late) {
        const until = ts + ${LATE_MS};
        while (performance.now() < until);
      }
      cb(ts);
      const picture = window.__pendalo?.page?.loop?.picture;
      if (picture?.heard) window.__lateFrames.push([ts, late ? 1 : 0, picture.time]);
    });
})();`;

describe('frames whose callbacks start late', () => {
  const rig = hearingRig();

  test('are drawn at their own timestamps, as the frames around them are', async () => {
    const scene = [{ x: 0.5, length: 0.5, material: 5, bpm: 120, angle: 0.3, seq: 1, playing: true }];
    const o = await openStage(rig.browser, rig.server.url, {
      storage: { 'metronome.scene.v1': JSON.stringify(scene) },
      initScripts: [LATE_FRAMES],
    });
    try {
      // A loaded machine draws few frames: wait for enough late ones among them.
      await o.page.waitForFunction(
        () => (window as any).__lateFrames.filter((f: number[]) => f[1] === 1).length >= 40,
        undefined,
        { timeout: 20_000 },
      );
      const frames: [number, number, number][] = await o.page.evaluate(() => (window as any).__lateFrames);
      // The picture's time less the frame's: the same for every frame that followed the clock.
      const ahead = (f: [number, number, number]) => f[2] * 1000 - f[0];
      const steady = frames.slice(30).filter((f, i, all) => i > 0 && f[0] - all[i - 1]![0] < 100);
      const onTime = steady
        .filter((f) => f[1] === 0)
        .map(ahead)
        .sort((a, b) => a - b);
      const median = onTime[Math.floor(onTime.length / 2)]!;
      const late = steady.filter((f) => f[1] === 1).map((f) => ahead(f) - median);
      assert.ok(late.length >= 10, `only ${late.length} late frames among ${frames.length}`);
      const mean = late.reduce((a, b) => a + b, 0) / late.length;
      console.log(
        `late frames: ${late.length}, picture ahead of its frame by ${mean.toFixed(2)} ms on average ` +
          `(${Math.min(...late).toFixed(2)}..${Math.max(...late).toFixed(2)})`,
      );
      assert.ok(
        Math.abs(mean) < LATE_MS / 4,
        `a late frame is drawn ${mean.toFixed(2)} ms ahead of its moment`,
      );
      assert.deepEqual(o.errors, []);
    } finally {
      await o.close();
    }
  });
});
