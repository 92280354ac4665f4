// A row played live: the real page in headless Chromium, its store set before it boots, the
// scheme opened or the routine played from its card in the Schemes tab, and every strike the
// engine hands to the audio clock recorded, at the time it was handed out for, as it goes (one it calls off again, at a routine's
// hand-over, is dropped). Times are the audio clock's.

import type { Browser, Page } from 'playwright-core';
import type { SoundTone } from '../../../src/sound/sound_types.ts';
import { openMenuOn } from '../../menu/menu_page.ts';
import { openStage } from '../../stage/stage_page.ts';
import type { Row } from './rows.ts';

export interface LiveStrike {
  /** When it was handed out to sound, on the audio clock (a beat handed out late, under the
   *  machine's load, sounds at once instead: counted in `lateBeats`). */
  readonly at: number;
  readonly mark: number;
  readonly tone: SoundTone;
  readonly ring: number;
  readonly accent: 'soft' | 'sharp';
}

export interface Played {
  readonly strikes: LiveStrike[];
  /** The audio clock's sample rate. */
  readonly rate: number;
  /** The gap trainer's seed the run drew. */
  readonly seed: number;
  /** Seconds from the first strike to the routine's closing bar line; null for an opened scheme. */
  readonly length: number | null;
  readonly lateBeats: number;
}

// Strings, so that the test loader cannot wrap the page's functions in helpers the page lacks.
const RECORD = `(() => {
  const engine = window.__pendalo.page.stage.engine;
  const log = [];
  window.__struck = log;
  const handOut = engine.handOut.bind(engine);
  const add = engine.handed.add.bind(engine.handed);
  let last = null;
  engine.handed.add = (key, beat) => { if (last) last.beat = beat; return add(key, beat); };
  engine.handOut = (schedule, time, mark, tone, ring) => {
    last = { at: time, mark, tone, ring, accent: engine.accentStyle };
    log.push(last);
    handOut(schedule, time, mark, tone, ring);
    last = null;
  };
  const withdraw = engine.handed.withdraw.bind(engine.handed);
  engine.handed.withdraw = (key, time) => {
    const off = withdraw(key, time);
    for (const e of log) if (off.includes(e.beat)) e.off = true;
    return off;
  };
  const stage = window.__pendalo.page.stage;
  window.__endAt = null;
  setInterval(() => { if (stage.session.routine && stage.session.ends.routine !== null) window.__endAt = stage.session.ends.routine; }, 10);
})()`;

const clockAt = (page: Page) =>
  page.evaluate(() => (window as any).__pendalo.page.stage.engine.now() as number);

export async function playLive(browser: Browser, url: string, row: Row): Promise<Played> {
  const opened = await openStage(browser, url, { storage: row.storage });
  try {
    const { page } = opened;
    await page.evaluate(RECORD);
    await openMenuOn(page, 'schemes');
    const { kind, name, seconds } = row.live;
    if (kind === 'scheme')
      await page.locator('#config-grid .card', { hasText: name }).locator('button.open').click();
    else await page.locator(`#routine-grid .card[data-routine="${name}"] .routine-play`).click();
    const seed = await page.evaluate(() => (window as any).__pendalo.page.stage.session.run.seed as number);
    if (seconds !== undefined) {
      const until = (await clockAt(page)) + seconds + 0.4;
      await page.waitForFunction((t) => (window as any).__pendalo.page.stage.engine.now() >= t, until, {
        polling: 50,
        timeout: (seconds + 10) * 1000,
      });
    } else {
      await page.waitForFunction(
        () => {
          const { stage } = (window as any).__pendalo.page;
          return stage.session.routine === null && stage.paused;
        },
        undefined,
        { polling: 50, timeout: 60_000 },
      );
    }
    const out = await page.evaluate(() => {
      const w = window as any;
      const engine = w.__pendalo.page.stage.engine;
      const strikes = (w.__struck as any[])
        .filter((e) => !e.off)
        .map(({ at, mark, tone, ring, accent }) => ({ at, mark, tone, ring, accent }));
      return {
        strikes,
        rate: engine.ctx.sampleRate,
        endAt: w.__endAt as number | null,
        lateBeats: engine.lateBeats,
      };
    });
    const strikes = out.strikes.sort((a, b) => a.at - b.at);
    const first = strikes[0]?.at ?? 0;
    const inTime = seconds === undefined ? strikes : strikes.filter((s) => s.at < first + seconds - 1e-9);
    return {
      strikes: inTime,
      rate: out.rate,
      seed,
      length: out.endAt === null ? null : out.endAt - first,
      lateBeats: out.lateBeats,
    };
  } finally {
    await opened.close();
  }
}
