import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import {
  keys,
  liveBalls,
  menuShown,
  sceneOf,
  storedJson,
  texts,
  typeInto,
  withPage,
  menuRig,
} from './menu_page.ts';

const card = (n: number, row: number, tag: 'input' | 'select') =>
  `#scene-grid .card >> nth=${n} >> .field-row >> nth=${row} >> ${tag}`;
const TEMPO = 0,
  TONE = 1,
  INSTRUMENT = 2,
  CHORD = 3,
  ENTRY = 4,
  SUBDIVISION = 5;

describe('the Scene tab', () => {
  const rig = menuRig();

  test('one card per ball shows its tempo, tone, instrument, chord and entry', async () => {
    const scene = [
      { x: 0.3, length: 0.3, material: 8, note: 10, voicing: 3, offset: 0.25, bpm: 59.6, seq: 1 },
      { x: 0.7, length: 0.3, material: 0, bpm: 120, seq: 2 },
    ];
    await withPage(rig.browser, rig.server.url, { storage: { [keys.scene]: scene } }, async (page) => {
      await page.click('#menu-toggle');
      assert.deepEqual(await texts(page, '#scene-grid .card-title'), ['Ball 1', 'Ball 2']);
      assert.deepEqual(await texts(page, '#scene-grid .card >> nth=0 >> .field-label'), [
        'Tempo',
        'Tone',
        'Instrument',
        'Chord',
        'Entry',
        'Subdivision',
        'Accents',
      ]);
      const shown = await Promise.all(
        [TEMPO, TONE, INSTRUMENT, CHORD, ENTRY].map((row) =>
          page.locator(card(0, row, row === TEMPO || row === ENTRY ? 'input' : 'select')).inputValue(),
        ),
      );
      assert.deepEqual(shown, ['60', '10', '8', '3', '0.25']);
      assert.equal(await page.locator(card(1, TONE, 'select')).inputValue(), '-1');
      const tones = await texts(page, `${card(0, TONE, 'select')} >> option`);
      assert.deepEqual([tones.length, tones[0], tones[1], tones[26]], [27, 'Auto', 'C2', 'C7']);
      assert.equal((await texts(page, `${card(0, INSTRUMENT, 'select')} >> option`)).length, 13);
      assert.deepEqual(await texts(page, `${card(0, CHORD, 'select')} >> option`), [
        'Single',
        'Octave',
        'Power',
        'Major',
        'Minor',
        'Sus4',
      ]);
    });
  });

  test('typed tempos are made whole and kept in range at once in the field; entry is held to 0..0.9', async () => {
    await withPage(
      rig.browser,
      rig.server.url,
      { storage: { [keys.scene]: sceneOf({ bpm: 60 }) } },
      async (page) => {
        await page.click('#menu-toggle');
        const typed: [string, string, number][] = [
          ['0', '1', 1],
          ['301', '300', 300],
          ['99.5', '100', 100],
          ['', '1', 1],
          ['99999', '300', 300],
        ];
        for (const [text, shown, bpm] of typed) {
          await typeInto(page, card(0, TEMPO, 'input'), text);
          assert.equal(await page.locator(card(0, TEMPO, 'input')).inputValue(), shown, text);
          assert.equal((await liveBalls(page))[0]!.bpm, bpm, text);
          assert.equal((await storedJson(page, keys.scene))[0].bpm, bpm, text);
        }
        for (const [text, offset] of [
          ['2', 0.9],
          ['0.35', 0.35],
          ['-1', 0],
        ] as const) {
          await typeInto(page, card(0, ENTRY, 'input'), text);
          assert.equal((await liveBalls(page))[0]!.offset, offset, text);
        }
        assert.equal((await storedJson(page, keys.scene))[0].offset, undefined);
      },
    );
  });

  test('in musical mode a typed tempo snaps on the ball while its field keeps the typed number', async () => {
    await withPage(
      rig.browser,
      rig.server.url,
      { storage: { [keys.scene]: sceneOf({ bpm: 60 }), [keys.musical]: '1' } },
      async (page) => {
        await page.click('#menu-toggle');
        await typeInto(page, card(0, TEMPO, 'input'), '107');
        assert.equal((await liveBalls(page))[0]!.bpm, 108);
        assert.equal(await page.locator(card(0, TEMPO, 'input')).inputValue(), '107');
      },
    );
  });

  test('tone, instrument and chord reach the ball; Auto frees the note; the cards are not rebuilt', async () => {
    await withPage(
      rig.browser,
      rig.server.url,
      { storage: { [keys.scene]: sceneOf({ bpm: 60, note: 10, playing: true }, { bpm: 90 }) } },
      async (page) => {
        await page.click('#menu-toggle');
        await page.locator('#scene-grid .card >> nth=0').evaluate((el) => {
          (el as any).marked = true;
        });
        await page.selectOption(card(0, TONE, 'select'), '20');
        await page.selectOption(card(0, INSTRUMENT, 'select'), '11');
        await page.selectOption(card(0, CHORD, 'select'), '4');
        let [first] = await liveBalls(page);
        assert.deepEqual([first!.note, first!.material, first!.voicing, first!.sounding], [20, 11, 4, true]);
        assert.equal(
          await page.locator('#scene-grid .card >> nth=0').evaluate((el) => (el as any).marked),
          true,
        );
        assert.equal(await page.locator(card(0, TONE, 'select')).inputValue(), '20');

        await page.selectOption(card(0, TONE, 'select'), '-1');
        [first] = await liveBalls(page);
        assert.equal(first!.note, null);
        assert.equal((await storedJson(page, keys.scene))[0].note, undefined);
        // The second ball was never touched.
        assert.deepEqual((await liveBalls(page))[1], {
          bpm: 90,
          note: null,
          material: 1,
          voicing: 0,
          offset: 0,
          sounding: false,
        });
      },
    );
  });

  test('the subdivision and the accent dots store what they show, and keep the ball swinging', async () => {
    await withPage(
      rig.browser,
      rig.server.url,
      { storage: { [keys.scene]: sceneOf({ bpm: 60, playing: true }) } },
      async (page) => {
        const ball = () =>
          page.evaluate(() => {
            const b = (window as any).__pendalo.page.stage.scene[0];
            return { subdivision: b.subdivision, accents: b.accents, start: b.start, sounding: b.sounding };
          });
        const dots = '#scene-grid .card >> nth=0 >> .accent-dot';
        const shown = async () => {
          const classes = await page.locator(dots).evaluateAll((els) => els.map((el) => el.className));
          return classes.map((c) => Number(/level-(\d)/.exec(c)![1]));
        };
        const storedBall = async () => (await storedJson(page, keys.scene))[0];
        const { start } = await ball();
        await page.click('#menu-toggle');
        assert.equal(await page.locator(card(0, SUBDIVISION, 'select')).inputValue(), '1');
        assert.deepEqual(await shown(), [3, 1, 1, 1], 'the bar rule, spelled out');

        await page.selectOption(card(0, SUBDIVISION, 'select'), '3');
        assert.equal((await storedBall()).subdivision, 3);
        await page.locator(dots).nth(1).click();
        await page.locator(dots).nth(2).click();
        await page.locator(dots).nth(2).click();
        await page.locator(dots).nth(2).click();
        assert.deepEqual(await shown(), [3, 2, 0, 1]);
        assert.equal(await page.locator(dots).nth(2).getAttribute('aria-label'), 'Beat 3: silent');
        assert.deepEqual((await storedBall()).accents, [3, 2, 0, 1]);
        await page.click('#scene-grid .card >> nth=0 >> .accent-size >> nth=1');
        assert.deepEqual(await shown(), [3, 2, 0, 1, 1]);
        for (let i = 0; i < 5; i++) await page.click('#scene-grid .card >> nth=0 >> .accent-size >> nth=0');
        assert.deepEqual(await shown(), [3], 'a bar is at least one beat');
        assert.deepEqual((await storedBall()).accents, [3]);
        assert.deepEqual(await ball(), { subdivision: 3, accents: [3], start, sounding: true });

        await page.click('#scene-grid .card >> nth=0 >> .accent-reset');
        assert.deepEqual(await shown(), [3, 1, 1, 1]);
        assert.equal('accents' in (await storedBall()), false);
        assert.equal((await ball()).accents, null);
      },
    );
  });

  test('a card edits its own ball after another ball was deleted on the stage under the open sheet', async () => {
    await withPage(
      rig.browser,
      rig.server.url,
      { storage: { [keys.scene]: sceneOf({ bpm: 60 }, { bpm: 90 }, { bpm: 120 }) } },
      async (page) => {
        const first = await page.evaluate(() => {
          const b = (window as any).__pendalo.page.stage.scene[0];
          return { x: b.anchor.x as number, y: b.anchor.y as number };
        });
        // One finger holds ball 1 while the sheet opens, then drags it into the delete zone.
        await page.mouse.move(first.x, first.y);
        await page.mouse.down();
        await page.evaluate(() => document.getElementById('menu-toggle')!.click());
        await page.mouse.move(first.x, 770, { steps: 8 });
        await page.mouse.up();
        assert.deepEqual(
          (await liveBalls(page)).map((b) => b.bpm),
          [90, 120],
        );
        await page.selectOption(card(1, INSTRUMENT, 'select'), '11');
        await page.selectOption(card(0, INSTRUMENT, 'select'), '5');
        assert.deepEqual(
          (await liveBalls(page)).map((b) => [b.bpm, b.material]),
          [
            [90, 11],
            [120, 1],
          ],
        );
        assert.deepEqual(
          (await storedJson(page, keys.scene)).map((e: any) => e.material),
          [11, 1],
        );
      },
    );
  });

  test('Clear scene empties the stage and the tab, and the sheet stays open', async () => {
    await withPage(
      rig.browser,
      rig.server.url,
      { storage: { [keys.scene]: sceneOf({ bpm: 60 }, { bpm: 90 }) } },
      async (page) => {
        await page.click('#menu-toggle');
        await page.click('#scene-clear');
        assert.equal((await liveBalls(page)).length, 0);
        assert.deepEqual(await storedJson(page, keys.scene), []);
        assert.deepEqual(await texts(page, '#scene-grid > *'), ['Nothing saved yet.']);
        assert.equal(await page.locator('#scene-clear').isVisible(), true);
        assert.equal(await menuShown(page), true);
      },
    );
  });
});
