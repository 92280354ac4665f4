// Opens the real page for the stage's browser tests and reads its live scene through the test
// seam. One server and one browser per test file; each test opens a fresh context.

import type { Browser, Page } from 'playwright-core';
import { openPage, type OpenOptions, type OpenedPage } from '../harness/index.ts';

export interface BallState {
  pivotX: number;
  anchorX: number;
  anchorY: number;
  thread: number;
  bpm: number;
  angle: number;
  sounding: boolean;
  dragging: boolean;
  returning: boolean;
  material: number;
  voicing: number;
  note: number | null;
  tone: number;
  seq: number;
  start: number;
}

export async function openStage(
  browser: Browser,
  url: string,
  options: OpenOptions = {},
): Promise<OpenedPage> {
  const opened = await openPage(browser, url, options);
  const ok = await opened.page.evaluate(() => (window as any).__pendalo.ready);
  if (ok !== true) throw new Error(`the page did not boot: ${opened.errors.join('\n')}`);
  return opened;
}

export function balls(page: Page): Promise<BallState[]> {
  return page.evaluate(() => {
    const { stage } = (window as any).__pendalo.page;
    const { minLength, maxLength } = stage.layout;
    const top = maxLength ** 1.5;
    // No named helpers in here: the test loader would wrap them in a function the page lacks.
    return stage.scene.map((b: any) => ({
      pivotX: b.pivot.x,
      anchorX: b.anchor.x,
      anchorY: b.anchor.y,
      thread: b.thread,
      bpm: b.bpm,
      angle: b.homeAngle,
      sounding: b.sounding,
      dragging: b.dragging,
      returning: b.returning,
      material: b.material,
      voicing: b.voicing,
      note: b.note,
      // Tone of the thread as the pitch grid computes it (equal steps of length^1.5).
      tone:
        b.note ??
        Math.round(
          ((top - Math.min(Math.max(b.thread, minLength), maxLength) ** 1.5) / (top - minLength ** 1.5)) * 25,
        ),
      seq: b.seq,
      start: b.start,
    }));
  });
}

export function sceneClock(page: Page): Promise<number> {
  return page.evaluate(() => {
    const { stage } = (window as any).__pendalo.page;
    return stage.paused ? stage.pausedAt : stage.engine.now();
  });
}

export async function stored(page: Page, key: string): Promise<string | null> {
  return page.evaluate((k) => localStorage.getItem(k), key);
}

export async function storedScene(page: Page): Promise<any[] | null> {
  const text = await stored(page, 'metronome.scene.v1');
  return text === null ? null : JSON.parse(text);
}

/** Press at a point, move through the others in small steps, release. */
export async function pull(page: Page, points: [number, number][]): Promise<void> {
  const [first, ...rest] = points;
  await page.mouse.move(first![0], first![1]);
  await page.mouse.down();
  for (const [x, y] of rest) await page.mouse.move(x, y, { steps: 4 });
  await page.mouse.up();
}

/** The canvas pixel (device pixels = layout pixels at ratio 1) as [r, g, b]. */
export function pixel(page: Page, x: number, y: number): Promise<[number, number, number]> {
  return page.evaluate(
    ([px, py]) => {
      const canvas = document.getElementById('stage') as HTMLCanvasElement;
      const d = canvas.getContext('2d')!.getImageData(px!, py!, 1, 1).data;
      return [d[0]!, d[1]!, d[2]!] as [number, number, number];
    },
    [x, y],
  );
}

/** Waits until the scene clock has passed `t`. */
export async function waitForClock(page: Page, t: number): Promise<void> {
  await page.waitForFunction(
    (until) => {
      const { stage } = (window as any).__pendalo.page;
      return stage.engine.now() >= until;
    },
    t,
    { polling: 20 },
  );
}
