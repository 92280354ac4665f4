// The real page for the menu's browser tests: a fresh context per test with seeded storage,
// the page's errors asserted empty at the end, and the stage read through the test seam.

import assert from 'node:assert/strict';
import { after, before } from 'node:test';
import type { Browser, Page } from 'playwright-core';
import { launchBrowser, openPage, serveDist, type DistServer, type OpenOptions } from '../harness/index.ts';

export const keys = {
  scene: 'metronome.scene.v1',
  presets: 'metronome.presets.v2',
  schemes: 'metronome.configs.v1',
  language: 'metronome.lang.v1',
  musical: 'metronome.musical.v1',
  currentSet: 'metronome.setname.v1',
} as const;

export interface SeededOptions extends Omit<OpenOptions, 'storage'> {
  storage?: Record<string, string | object>;
}

/** What a menu test file shares: one browser and the built page served. Called inside the file's
 *  describe, it fills the fields before the first test. */
export interface MenuRig {
  browser: Browser;
  server: DistServer;
}

export function menuRig(): MenuRig {
  const rig = {} as MenuRig;
  before(async () => {
    rig.browser = await launchBrowser();
    rig.server = await serveDist();
  });
  after(async () => {
    await rig.browser?.close();
    await rig.server?.close();
  });
  return rig;
}

/** Opens the booted page, runs the test body, and insists the page logged no error. */
export async function withPage(
  browser: Browser,
  url: string,
  options: SeededOptions,
  body: (page: Page) => Promise<void>,
): Promise<void> {
  const storage = Object.fromEntries(
    Object.entries(options.storage ?? {}).map(([k, v]) => [k, typeof v === 'string' ? v : JSON.stringify(v)]),
  );
  const opened = await openPage(browser, url, { ...options, storage });
  try {
    const ok = await opened.page.evaluate(() => (window as any).__pendalo.ready);
    assert.equal(ok, true, `the page did not boot: ${opened.errors.join('\n')}`);
    await body(opened.page);
    assert.deepEqual(opened.errors, []);
  } finally {
    await opened.close();
  }
}

/** A stored scene of resting balls at the given tempos (and notes, where given). */
export function sceneOf(...balls: { bpm: number; note?: number; playing?: true }[]): object[] {
  return balls.map((b, i) => ({
    x: (i + 1) / (balls.length + 1),
    length: 0.3,
    material: 1,
    ...b,
    seq: i + 1,
  }));
}

export interface LiveBall {
  bpm: number;
  note: number | null;
  material: number;
  voicing: number;
  offset: number;
  sounding: boolean;
}

export function liveBalls(page: Page): Promise<LiveBall[]> {
  return page.evaluate(() => {
    const { stage } = (window as any).__pendalo.page;
    return stage.scene.map((b: any) => ({
      bpm: b.bpm,
      note: b.note,
      material: b.material,
      voicing: b.voicing,
      offset: b.offsetBeats,
      sounding: b.sounding,
    }));
  });
}

export function stored(page: Page, key: string): Promise<string | null> {
  return page.evaluate((k) => localStorage.getItem(k), key);
}

export async function storedJson(page: Page, key: string): Promise<any> {
  const text = await stored(page, key);
  return text === null ? null : JSON.parse(text);
}

export function menuShown(page: Page): Promise<boolean> {
  return page.locator('#menu').isVisible();
}

export function activeTab(page: Page): Promise<string | null> {
  return page.locator('#menu .tab.active').getAttribute('data-tab');
}

export async function openMenuOn(page: Page, tab: string): Promise<void> {
  await page.click('#menu-toggle');
  if (tab !== 'scene') await page.click(`#tab-${tab}`);
}

/** Types into a field and leaves it with Tab, which is when a change counts. */
export async function typeInto(page: Page, selector: string, text: string): Promise<void> {
  const field = page.locator(selector);
  await field.fill(text);
  await field.press('Tab');
}

export function texts(page: Page, selector: string): Promise<string[]> {
  return page.locator(selector).allTextContents();
}
