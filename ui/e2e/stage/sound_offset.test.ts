import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { hearingRig, injectProbe } from './heard_page.ts';
import { balls, openStage, stored, waitForClock } from './stage_page.ts';

const OFFSET_KEY = 'metronome.offset.v1';
// One Wood ball on a long thread, swinging from the start: a clear strike and a quiet ring.
const scene = [{ x: 0.5, length: 0.7, material: 0, bpm: 100, angle: 0.35, seq: 1, playing: true }];

describe('the sound offset', () => {
  const rig = hearingRig();

  test('at +100 ms the drawn turn follows the heard onset by 100 ms', async () => {
    const o = await openStage(rig.browser, rig.server.url, {
      storage: { 'metronome.scene.v1': JSON.stringify(scene), [OFFSET_KEY]: '100' },
    });
    try {
      const { page } = o;
      await injectProbe(page, rig.probe, true);
      const [ball] = await balls(page);
      await waitForClock(page, ball!.start + 12 * (60 / ball!.bpm));
      const { turns, offsets } = await page.evaluate(() => (window as any).__avProbe.measure(0.004, 0.16));
      assert.ok(turns.length >= 3, `turns ${turns}`);
      const shown = offsets.map((x: number | null) => x?.toFixed(4));
      // Onset minus turn, both on the heard clock: the turn comes 100 ms after the onset.
      for (const offset of offsets) assert.ok(offset !== null && Math.abs(offset + 0.1) <= 0.001, `${shown}`);
      assert.deepEqual(o.errors, []);
    } finally {
      await o.close();
    }
  });

  test('the Settings slider stores its value while the balls keep swinging; bad stored text reads 0', async () => {
    const o = await openStage(rig.browser, rig.server.url, {
      storage: { 'metronome.scene.v1': JSON.stringify(scene), [OFFSET_KEY]: 'late' },
    });
    try {
      const { page } = o;
      const offset = () => page.evaluate(() => (window as any).__pendalo.page.stage.settings.soundOffset);
      assert.equal(await offset(), 0);
      await page.click('#menu-toggle');
      await page.click('#tab-settings');
      assert.equal(await page.inputValue('#offset-input'), '0');
      const [before] = await balls(page);
      // Moving the slider by keys gives one input event per step of 5 ms, as a drag does.
      await page.focus('#offset-input');
      for (let i = 0; i < 7; i++) await page.keyboard.press('ArrowRight');
      assert.equal(await offset(), 35);
      assert.equal(await stored(page, OFFSET_KEY), '35');
      assert.equal(await page.textContent('#offset-value'), '+35 ms');
      await page.keyboard.press('Home');
      assert.equal(await offset(), -250);
      assert.equal(await stored(page, OFFSET_KEY), '-250');
      const [after] = await balls(page);
      assert.ok(after!.sounding, 'the ball stopped');
      assert.equal(after!.start, before!.start);
      await page.selectOption('#lang-select', 'es');
      assert.equal(await page.textContent('#offset-label'), 'Desfase del sonido');
      assert.deepEqual(o.errors, []);
    } finally {
      await o.close();
    }
  });

  test('an out-of-range stored offset reads clamped', async () => {
    const o = await openStage(rig.browser, rig.server.url, { storage: { [OFFSET_KEY]: '900' } });
    try {
      const value = await o.page.evaluate(() => (window as any).__pendalo.page.stage.settings.soundOffset);
      assert.equal(value, 250);
    } finally {
      await o.close();
    }
  });
});
