import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { readFile } from 'node:fs/promises';
import { keys, menuRig, openMenuOn, sceneOf, storedJson, texts, withPage } from './menu_page.ts';

const journalKey = 'metronome.journal.v1';
const DAY = 86_400_000;

/** Sessions of the scheme "Etude" on the three days before today, its top tempo rising and each
 *  take heard steadier. */
function earlierSessions(now: number): object[] {
  return [3, 2, 1].map((daysAgo, i) => ({
    start: now - daysAgo * DAY,
    end: now - daysAgo * DAY + 20 * 60_000,
    played: 15 * 60,
    pieces: [
      { kind: 'scheme', name: 'Etude', parts: [], startTempo: 90, topTempo: 96 + 4 * i, tools: ['trainer'] },
    ],
    takes: [{ at: now - daysAgo * DAY + 60_000, beats: 32, meanMs: 3, spreadMs: 20 - 4 * i }],
  }));
}

describe('the Journal tab', () => {
  const rig = menuRig();

  test('a session played and paused is listed, counted and drawn, exported as CSV and erased', async () => {
    const now = Date.now();
    const storage = {
      [keys.scene]: sceneOf({ bpm: 90, playing: true }),
      [keys.schemes]: [{ name: 'Etude', presets: [], balls: sceneOf({ bpm: 90 }), savedAt: 1 }],
      [keys.currentSet]: { type: 'scheme', name: 'Etude' },
      [journalKey]: earlierSessions(now),
    };
    await withPage(rig.browser, rig.server.url, { storage }, async (page) => {
      // The restored scene swings; the journal looks once a second.
      await page.waitForTimeout(2600);
      await page.click('#pause-btn');
      await page.waitForTimeout(1200);
      const plotsModule = () => rig.server.requests.filter((r) => r === '/assets/journal-plots.js').length;
      await openMenuOn(page, 'scene');
      assert.equal(plotsModule(), 0, 'nothing of the plots is fetched at start-up or with the menu');
      await page.click('#tab-journal');

      await page.waitForSelector('#journal-list li');
      const list = await texts(page, '#journal-list li');
      assert.equal(list.length, 4);
      // About the 2.6 s swung before the pause: the journal looks once a second, and a busy
      // machine holds the clicks a little.
      const played = Number(/· (\d+) s · Etude 90 BPM$/.exec(list[0]!)?.[1]);
      assert.ok(played >= 2 && played <= 8, list[0]);
      assert.match(list[1]!, /· 15 min · Etude 90–104 BPM · tempo trainer$/);
      assert.match((await texts(page, '#journal-summary'))[0]!, /^Days in a row: 4 · /);

      // Every plot has its numbers beside it: four days played, four sessions of Etude.
      await page.waitForSelector('#journal-days-plot[data-drawn="true"] canvas');
      await page.waitForSelector('#journal-tempo-plot[data-drawn="true"] canvas');
      assert.equal(plotsModule(), 1);
      assert.equal((await texts(page, '#journal-days-table tbody tr')).length, 4);
      assert.deepEqual(await texts(page, '#journal-tempo-table tbody tr td:nth-child(3)'), [
        '96',
        '100',
        '104',
        '90',
      ]);
      assert.match(
        (await texts(page, '#journal-tempo-summary'))[0]!,
        /^Etude: Sessions: 4; .*highest: 104 BPM$/,
      );
      // The takes heard: drawn, and the same numbers in words and in a table.
      await page.waitForSelector('#journal-spread-plot[data-drawn="true"] canvas');
      assert.equal(
        (await texts(page, '#journal-spread-summary'))[0],
        'Etude: Takes: 3; first spread: 20 ms; latest: 12 ms; steadiest: 12 ms',
      );
      assert.deepEqual(await texts(page, '#journal-spread-table tbody tr td:nth-child(3)'), [
        '20',
        '16',
        '12',
      ]);

      const [download] = await Promise.all([page.waitForEvent('download'), page.click('#journal-export')]);
      assert.match(download.suggestedFilename(), /^Pendalo journal \d{4}-\d\d-\d\d\.csv$/);
      const csv = (await readFile((await download.path())!, 'utf8')).split('\r\n');
      assert.equal(csv[0], 'start,end,minutes_played,played,kinds,parts,start_tempo,top_tempo,tools,takes');
      assert.equal(csv.length, 6, 'a header, four sessions and the closing line break');

      // Erasing asks first; keeping leaves every session.
      await page.click('#journal-erase');
      assert.equal(await page.isVisible('#journal-erase-ask'), true);
      await page.click('#journal-erase-no');
      assert.equal((await storedJson(page, journalKey)).length, 3);
      await page.click('#journal-erase');
      await page.click('#journal-erase-yes');
      await page.waitForFunction(() => document.querySelectorAll('#journal-list li').length === 0);
      assert.deepEqual(await texts(page, '#journal-spread-summary'), ['No takes heard yet.']);
      assert.equal(await page.isVisible('#journal-spread-plot canvas'), false);
      assert.equal(await storedJson(page, journalKey), null);
      assert.equal(await storedJson(page, 'metronome.journalopen.v1'), null);
    });
  });
});
