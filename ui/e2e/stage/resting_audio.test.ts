import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { fileURLToPath } from 'node:url';
import type { Browser, Page } from 'playwright-core';
import { bundleForTest, launchBrowser, serveDist, type DistServer } from '../harness/index.ts';
import { balls, openStage } from './stage_page.ts';

const PROBE = fileURLToPath(new URL('./av_probe.ts', import.meta.url));

interface EngineState {
  resting: boolean;
  state: string;
  scene: number;
  context: number;
}

function engineState(page: Page): Promise<EngineState> {
  return page.evaluate(() => {
    const { engine } = (window as any).__pendalo.page.stage;
    return {
      resting: engine.resting,
      state: engine.ctx.state,
      scene: engine.now(),
      context: engine.ctx.currentTime,
    };
  });
}

/** Waits until the engine has put its context to rest (the grace period is 2 s of quiet). */
async function untilResting(page: Page): Promise<void> {
  await page.waitForFunction(
    () => {
      const { engine } = (window as any).__pendalo.page.stage;
      return engine.resting && engine.ctx.state === 'suspended';
    },
    undefined,
    { polling: 50, timeout: 10_000 },
  );
}

describe('the audio output at rest', () => {
  let browser: Browser;
  let server: DistServer;
  let probe: string;
  before(async () => {
    browser = await launchBrowser();
    server = await serveDist();
    probe = await bundleForTest(PROBE);
  });
  after(async () => {
    await browser.close();
    await server.close();
  });

  test('a resting scene suspends its context after the grace period, its clock running on; a press wakes it', async () => {
    const o = await openStage(browser, server.url);
    try {
      const { page } = o;
      const early = await engineState(page);
      assert.equal(early.resting, false, 'not at once');
      await untilResting(page);
      const a = await engineState(page);
      await page.waitForTimeout(1000);
      const b = await engineState(page);
      assert.equal(b.context, a.context, 'the context stands still');
      const ran = b.scene - a.scene;
      assert.ok(ran > 0.9 && ran < 1.5, `the scene clock ran ${ran} s in a second`);
      const [ball] = await balls(page);
      await page.mouse.move(ball!.anchorX, ball!.anchorY);
      await page.mouse.down();
      const pressed = await engineState(page);
      assert.equal(pressed.resting, false, 'the press woke it');
      assert.ok(pressed.scene >= b.scene, 'the scene clock never goes back');
      await page.waitForFunction(() => (window as any).__pendalo.page.stage.engine.ctx.state === 'running');
      // Held, the ball keeps the output awake past the grace period.
      await page.waitForTimeout(2500);
      assert.equal((await engineState(page)).resting, false, 'awake while a ball is held');
      await page.mouse.up();
      // A key wakes it as well, before whatever the key does.
      await untilResting(page);
      await page.keyboard.press('Shift');
      assert.equal((await engineState(page)).resting, false, 'a key woke it');
      assert.deepEqual(o.errors, []);
    } finally {
      await o.close();
    }
  });

  test('a start in the keystroke that wakes the context sounds beat 0 whole, on its grid', async () => {
    // Wood, 120 BPM, resting: Enter on the focused ball starts it.
    const scene = [{ x: 0.5, length: 0.7, material: 0, bpm: 120, angle: 0.3, seq: 1 }];
    const o = await openStage(browser, server.url, {
      storage: { 'metronome.scene.v1': JSON.stringify(scene) },
    });
    try {
      const { page } = o;
      await page.addScriptTag({ content: probe, type: 'module' });
      await page.waitForFunction(() => (window as any).__avProbe);
      // The tap records on through the rest: the context's frames stand still with it.
      await page.evaluate(() => (window as any).__avProbe.start());
      await page.keyboard.press('Tab');
      await untilResting(page);
      await page.keyboard.press('Enter');
      const [ball] = await balls(page);
      assert.ok(ball!.sounding, 'Enter started the ball');
      const beats = [0, 1, 2, 3, 4].map((k) => ball!.start + k * 0.5);
      await page.waitForFunction(
        (t) => (window as any).__pendalo.page.stage.engine.now() >= t,
        beats[4]! + 0.2,
        { polling: 20 },
      );
      // The first onset near each beat (a loud strike's ring can read as a second one 50 ms on),
      // and nothing before beat 0.
      const heard: number[][] = await page.evaluate(
        // One read at a time: the tap answers one flush at a time.
        async (times) => {
          const out = [];
          for (const t of times) out.push(await (window as any).__avProbe.onsetsBetween(t - 0.03, t + 0.03));
          return out;
        },
        beats,
      );
      heard.forEach((found, k) =>
        assert.ok(
          found.length > 0 && Math.abs(found[0]! - beats[k]!) < 0.002,
          `beat ${k} at ${found}, due ${beats[k]}`,
        ),
      );
      const before = await page.evaluate(
        ([from, to]) => (window as any).__avProbe.onsetsBetween(from, to),
        [ball!.start - 0.5, ball!.start - 0.03],
      );
      assert.deepEqual(before, [], 'nothing sounds before beat 0');
      // Beats 0 and 4 are both accented: a cut beat 0 would be quieter or start mid-strike.
      const [first, fifth] = await page.evaluate(
        (times) => (window as any).__avProbe.peaksAt(times),
        [beats[0]!, beats[4]!],
      );
      assert.ok(Math.abs(first - fifth) / fifth < 0.1, `beat 0 peak ${first}, beat 4 peak ${fifth}`);
      const late = await page.evaluate(() => (window as any).__pendalo.page.stage.engine.lateBeats);
      assert.equal(late, 0);
      assert.deepEqual(o.errors, []);
    } finally {
      await o.close();
    }
  });

  test('a paused scene with a sounding ball keeps its output awake, and Pause resumes it on time', async () => {
    const scene = [{ x: 0.5, length: 0.7, material: 0, bpm: 120, angle: 0.3, seq: 1, playing: true }];
    const o = await openStage(browser, server.url, {
      storage: { 'metronome.scene.v1': JSON.stringify(scene), 'metronome.paused.v1': '1' },
    });
    try {
      const { page } = o;
      await page.addScriptTag({ content: probe, type: 'module' });
      await page.waitForFunction(() => (window as any).__avProbe);
      await page.evaluate(() => (window as any).__avProbe.start());
      // A context still waking could not promise the next beat on time.
      await page.waitForTimeout(3500);
      assert.equal((await engineState(page)).resting, false, 'awake while paused with a sounding ball');
      await page.click('#pause-btn');
      const [ball] = await balls(page);
      const { pausedAt, now } = await page.evaluate(() => {
        const { stage } = (window as any).__pendalo.page;
        return { pausedAt: stage.pausedAt, now: stage.engine.now() };
      });
      assert.equal(await page.evaluate(() => (window as any).__pendalo.page.stage.paused), false);
      // Beats fall every 0.5 s from the shifted start; the first after the resume must be heard on it.
      const next = ball!.start + Math.max(0, Math.ceil((now - ball!.start) / 0.5 + 1e-9)) * 0.5;
      await page.waitForFunction((t) => (window as any).__pendalo.page.stage.engine.now() >= t, next + 0.7, {
        polling: 20,
      });
      const heard: number[] = await page.evaluate(
        ([from, to]) => (window as any).__avProbe.onsetsBetween(from, to),
        [now, next + 0.6],
      );
      const late = await page.evaluate(() => (window as any).__pendalo.page.stage.engine.lateBeats);
      assert.ok(heard.length >= 2, `onsets ${heard}, next beat ${next}, paused at ${pausedAt}, late ${late}`);
      assert.ok(
        Math.abs(heard[0]! - next) < 0.002,
        `${heard} vs ${next}; start ${ball!.start} now ${now} paused at ${pausedAt}, late ${late}`,
      );
      assert.ok(Math.abs(heard[1]! - (next + 0.5)) < 0.002, `${heard[1]} vs ${next + 0.5}`);
      assert.deepEqual(o.errors, []);
    } finally {
      await o.close();
    }
  });
});
