// The stage's figures in headless Chromium at 1280 × 800:
//  - P3: frameTick + drawStage with 12 sounding balls, reflections rising and every card shown,
//    median and p95 ms per frame, beside a plain peer drawing the same balls as flat discs in
//    the same run; and the JS heap before and after 10 000 frames.
//  - Audio-visual alignment: for one pulled ball, the time from each drawn turning point to the
//    recorded onset of its beat, on the audio clock.
import { fileURLToPath } from 'node:url';
import type { Page } from 'playwright-core';
import { bundleForTest, launchBrowser, openPage, serveDist } from '../../ui/e2e/harness/index.ts';

const here = (name: string) => fileURLToPath(new URL(name, import.meta.url));

const scene = Array.from({ length: 12 }, (_, i) => ({
  x: 0.08 + (0.84 * i) / 11,
  length: 0.34 + 0.02 * (i % 3),
  material: i,
  voicing: i % 6,
  bpm: 50 + 13 * i,
  angle: (i % 2 === 0 ? 1 : -1) * 0.45,
  seq: i + 1,
  playing: true,
}));

async function heapUsed(page: Page): Promise<number> {
  const cdp = await page.context().newCDPSession(page);
  await cdp.send('HeapProfiler.collectGarbage');
  const { usedSize } = await cdp.send('Runtime.getHeapUsage');
  await cdp.detach();
  return usedSize;
}

const fmt = (ms: number) => ms.toFixed(3).padStart(7);

const server = await serveDist();
const browser = await launchBrowser();
try {
  const framesOpened = await openPage(browser, server.url, {
    storage: {
      'metronome.scene.v1': JSON.stringify(scene),
      'metronome.showtempo.v1': '1',
      'metronome.materialsopen.v1': '0',
    },
  });
  const { page } = framesOpened;
  await page.evaluate(() => (window as any).__pendalo.ready);
  await page.addScriptTag({ content: await bundleForTest(here('./frame_probe.ts')), type: 'module' });
  await page.waitForFunction(() => (window as any).__frameBench);
  type Figures = { median: number; p95: number; frames: number; reflections: number };
  const onFrames = (frames: number, peer: boolean) =>
    page.evaluate(([n, p]) => (window as any).__frameBench.onFrames(n, p), [
      frames,
      peer,
    ] as const) as Promise<Figures>;
  const rasterised = (frames: number, peer: boolean) =>
    page.evaluate(([n, p]) => (window as any).__frameBench.rasterised(n, p), [
      frames,
      peer,
    ] as const) as Promise<Figures>;
  const line = (what: string, f: Figures, extra = '') =>
    console.log(
      `  ${what.padEnd(44)}${fmt(f.median)}  ${fmt(f.p95)}  ${String(f.frames).padStart(6)}${extra}`,
    );

  console.log(
    `P3 frame at 1280x800, 12 sounding balls, cards shown (Chromium ${browser.version()}, ms per frame)`,
  );
  console.log(`  ${'what'.padEnd(44)} median      p95  frames`);
  await onFrames(120, false);
  const stage = await onFrames(1800, false);
  const peer = await onFrames(600, true);
  line('stage frame on the page thread', stage, `   up to ${stage.reflections} reflections visible`);
  line('plain peer (flat discs) on the page thread', peer);
  await rasterised(300, false);
  line('stage frame rasterised in software', await rasterised(600, false));
  line('plain peer rasterised in software', await rasterised(600, true));
  const heapBefore = await heapUsed(page);
  await page.evaluate(() => (window as any).__frameBench.churn(10000));
  const heapAfter = await heapUsed(page);
  console.log(
    `  JS heap after GC: ${(heapBefore / 1024).toFixed(0)} KiB before, ${(heapAfter / 1024).toFixed(0)} KiB after 10 000 frames ` +
      `(${heapAfter - heapBefore >= 0 ? '+' : ''}${((heapAfter - heapBefore) / 1024).toFixed(1)} KiB)`,
  );
  if (framesOpened.errors.length) console.log('  page errors:', framesOpened.errors);
  await framesOpened.close();

  // Alignment: a Wood ball on a long thread, pulled by the mouse, recorded for about 12 s.
  const av = await openPage(browser, server.url, {
    storage: { 'metronome.scene.v1': '[]', 'metronome.material.v1': '0' },
  });
  await av.page.evaluate(() => (window as any).__pendalo.ready);
  await av.page.addScriptTag({
    content: await bundleForTest(here('../../ui/e2e/stage/av_probe.ts')),
    type: 'module',
  });
  await av.page.waitForFunction(() => (window as any).__avProbe);
  await av.page.evaluate(() => (window as any).__avProbe.start());
  await av.page.mouse.move(640, 380);
  await av.page.mouse.down();
  await av.page.mouse.move(800, 460, { steps: 4 });
  await av.page.mouse.move(960, 480, { steps: 4 });
  await av.page.mouse.up();
  await av.page.waitForTimeout(12000);
  const { offsets } = (await av.page.evaluate(() => (window as any).__avProbe.measure())) as {
    offsets: (number | null)[];
  };
  const found = offsets.filter((x): x is number => x !== null).map((x) => x * 1000);
  const abs = found.map(Math.abs).sort((a, b) => a - b);
  const bpm = await av.page.evaluate(() => (window as any).__pendalo.page.stage.scene[0].bpm as number);
  console.log(
    `\naudio-visual alignment, one ball at ${bpm.toFixed(1)} bpm: onset minus drawn turning point over ${found.length} turns` +
      ` (${offsets.length - found.length} without an onset within 60 ms)`,
  );
  if (abs.length) {
    console.log(
      `  median |offset| ${abs[Math.floor(abs.length / 2)]!.toFixed(2)} ms, worst ${abs.at(-1)!.toFixed(2)} ms; signed: ${found.map((x) => x.toFixed(2)).join(' ')}`,
    );
  }
  await av.close();
} finally {
  await browser.close();
  await server.close();
}
