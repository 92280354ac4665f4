// The live stage while the menu's Export… renders: two balls swing live in the real page (dist/)
// while a saved scheme of twelve balls with subdivisions is exported to a WAV in the page. The
// live engine counts every beat it hands out after its time; the figure is that count during
// the export beside the count over an idle stretch of the same page, in the same run.
// Figures to read, never pass/fail: the machine is shared.
import { loadavg } from 'node:os';
import { launchBrowser, openPage, serveDist } from '../../ui/e2e/harness/index.ts';

// Long enough that the export runs for seconds, not a blink.
const SECONDS = Number(process.env.EXPORT_BESIDE_SECONDS ?? 300);
const IDLE_MS = 10_000;
const settings = { musical: false, measure: 4, accent: 'soft' };
const twelve = Array.from({ length: 12 }, (_, i) => ({
  x: (i + 1) / 13,
  length: 0.3,
  material: i % 9,
  bpm: 90 + 13 * i,
  playing: true,
  seq: i + 1,
  tone: 2 * i,
  subdivision: 1 + (i % 4),
}));
const storage = {
  'metronome.scene.v1': JSON.stringify(twelve.slice(0, 2)),
  'metronome.configs.v1': JSON.stringify([
    { name: 'Twelve', presets: [120], balls: twelve, savedAt: 1, settings },
  ]),
};

const browser = await launchBrowser();
const server = await serveDist();
const opened = await openPage(browser, server.url, { storage });
try {
  const page = opened.page;
  await page.evaluate(() => (window as any).__pendalo.ready);
  const late = (): Promise<number> =>
    page.evaluate(() => (window as any).__pendalo.page.stage.engine.lateBeats);
  await page.click('#menu-toggle');
  await page.click('#tab-schemes');
  await page.click('#export-open');
  await page.selectOption('#export-what', 'scheme:Twelve');
  await page.fill('#export-amount', String(SECONDS));
  await page.selectOption('#export-unit', 'seconds');
  await page.selectOption('#export-format', 'wav16');
  await page.waitForTimeout(2000);
  const idleStart = await late();
  await page.waitForTimeout(IDLE_MS);
  const idle = (await late()) - idleStart;
  // Every task that held the page for 50 ms or more, while the export runs.
  await page.evaluate(() => {
    const held: number[] = ((window as any).__held = []);
    new PerformanceObserver((list) => {
      for (const entry of list.getEntries()) held.push(entry.duration);
    }).observe({ type: 'longtask' });
  });
  const atStart = await late();
  const started = Date.now();
  await Promise.all([page.waitForEvent('download', { timeout: 900_000 }), page.click('#export-start')]);
  const took = (Date.now() - started) / 1000;
  const during = (await late()) - atStart;
  const held: number[] = await page.evaluate(() => (window as any).__held);
  console.log(
    `live beside export (2 balls live, 12-ball scheme exported, ${SECONDS} s at 48000 Hz, load ${loadavg()[0]!.toFixed(1)}): ` +
      `late live beats ${(idle / (IDLE_MS / 1000)).toFixed(2)}/s idle (${idle} in ${IDLE_MS / 1000} s), ` +
      `${(during / took).toFixed(2)}/s while exporting (${during} in ${took.toFixed(1)} s); ` +
      `export ${(SECONDS / took).toFixed(2)}x real time; ` +
      `${held.length} tasks held the page 50 ms or more, the longest ${Math.max(0, ...held).toFixed(0)} ms`,
  );
} finally {
  await opened.close();
  await server.close();
  await browser.close();
}
