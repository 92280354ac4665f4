// A routine as heard: the page's real output recorded on the audio clock while a stored routine
// plays from its card, each part's first beat judged against the bar line the part before ends
// on; and the pedal's Page Down stepping a part while it plays.

import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import type { Page } from 'playwright-core';
import { openMenuOn } from '../menu/menu_page.ts';
import {
  hearingRig,
  injectProbe,
  judgeHeard,
  lateBeats,
  noteLateBeats,
  onsetsBetween,
} from './heard_page.ts';
import { takenOnceMore } from '../harness/takes.ts';
import { balls, openStage } from './stage_page.ts';

const waitClock = (page: Page, t: number) =>
  page.waitForFunction((at) => (window as any).__pendalo.page.stage.engine.now() >= at, t, { polling: 20 });

const scheme = (name: string, bpm: number) => ({
  name,
  presets: [],
  balls: [{ x: 0.5, length: 0.3, material: 0, bpm, seq: 1 }],
  savedAt: 1,
});

/** Two one-bar parts, A at 120 BPM then B at 90, that does not loop. */
const storage = {
  'metronome.scene.v1': '[]',
  'metronome.material.v1': '0',
  'metronome.practice.v1': JSON.stringify({ countIn: 0 }),
  'metronome.configs.v1': JSON.stringify([scheme('A', 120), scheme('B', 90)]),
  'metronome.routines.v1': JSON.stringify([
    {
      name: 'Set',
      parts: [
        { scheme: 'A', bars: 1 },
        { scheme: 'B', bars: 1 },
      ],
      loop: false,
    },
  ]),
};

const readout = (page: Page) => page.evaluate(() => document.getElementById('routine-readout')!.textContent);

async function playFromCard(page: Page): Promise<void> {
  await openMenuOn(page, 'schemes');
  await page.click('#routine-grid .routine-play');
}

describe('a routine as heard', () => {
  const rig = hearingRig();

  test("the second part's first beat lands on the first part's bar line: no gap, no second strike", (t) =>
    takenOnceMore(t, async (timing) => {
      const o = await openStage(rig.browser, rig.server.url, { storage });
      try {
        const { page } = o;
        await injectProbe(page, rig.probe);
        const late = await lateBeats(page);
        await playFromCard(page);
        const [a] = await balls(page);
        const line = a!.start + 4 * 0.5;
        const end = line + (4 * 60) / 90;
        const expected = [0, 1, 2, 3].map((k) => a!.start + k * 0.5);
        expected.push(...[0, 1, 2, 3].map((k) => line + (k * 60) / 90));
        await waitClock(page, end + 0.3);
        const heard = await onsetsBetween(page, a!.start - 0.03, end - 0.1, 0.1);
        judgeHeard(timing, heard, expected, a!.start);
        await noteLateBeats(page, timing, late);
        // The routine ends on B's closing bar line and leaves B on the stage, paused.
        const after = await page.evaluate(() => {
          const { stage } = (window as any).__pendalo.page;
          return { routine: stage.session.routine, paused: stage.paused, set: stage.currentSet?.name };
        });
        assert.deepEqual(after, { routine: null, paused: true, set: 'B' });
        assert.equal(await readout(page), '');
        assert.deepEqual(o.errors, []);
      } finally {
        await o.close();
      }
    }));

  test('Page Down steps to the next part while the routine plays, the Previous button back, and the read-out follows', async () => {
    const looping = {
      ...storage,
      'metronome.routines.v1': JSON.stringify([
        {
          name: 'Set',
          parts: [
            { scheme: 'A', bars: 50 },
            { scheme: 'B', minutes: 3 },
          ],
          loop: true,
        },
      ]),
    };
    const o = await openStage(rig.browser, rig.server.url, { storage: looping });
    try {
      const { page } = o;
      await playFromCard(page);
      await page.waitForFunction(() => document.getElementById('routine-readout')!.textContent !== '');
      assert.match((await readout(page)) ?? '', /^A · 1\/2 · (50|49) bars left$/);
      await page.keyboard.press('PageDown');
      await page.waitForFunction(() =>
        document.getElementById('routine-readout')!.textContent!.startsWith('B'),
      );
      assert.match((await readout(page)) ?? '', /^B · 2\/2 · (3:00|2:59) left$/);
      assert.deepEqual(
        (await balls(page)).map((b) => [b.bpm, b.sounding]),
        [[90, true]],
      );
      // The change of part was said once in the live region, as a line of its own.
      assert.equal(await page.locator('#announcer > :last-child').textContent(), 'Part 2/2: B');
      // The stage's own Previous button steps back, as Page Up would.
      assert.equal(await page.locator('#routine-prev').getAttribute('aria-label'), 'Previous part');
      await page.click('#routine-prev');
      await page.waitForFunction(() =>
        document.getElementById('routine-readout')!.textContent!.startsWith('A'),
      );
      assert.deepEqual(o.errors, []);
    } finally {
      await o.close();
    }
  });
});
