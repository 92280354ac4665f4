// Export figures in headless Chromium: how fast a scene renders against real time (1 ball and 12
// balls, 48 kHz) and the peak level. Whether every strike lies on its sample: exactness.ts.
// Figures to read, never pass/fail: the machine is shared.
import { loadavg } from 'node:os';
import { fileURLToPath } from 'node:url';
import { launchBrowser, openPage, serveDist, testPageRoutes } from '../../ui/e2e/harness/index.ts';
import type { ExportRequest } from '../../ui/src/export/export_request.ts';

const ENTRY = fileURLToPath(new URL('./export_page.ts', import.meta.url));
const SECONDS = Number(process.env.EXPORT_BENCH_SECONDS ?? 120);
const settings = { musical: true, measure: 4, accent: 'soft' as const };

/** Twelve balls at twelve tempi over every material, two with chords; one with an offset. */
function twelve(materials: (i: number) => number) {
  return Array.from({ length: 12 }, (_, i) => ({
    x: (i + 0.5) / 12,
    length: 0.3,
    material: materials(i),
    bpm: 60 + i * 17.5,
    playing: true as const,
    seq: i + 1,
    tone: i % 6,
    ...(i % 5 === 2 ? { voicing: 2 } : {}),
    ...(i === 7 ? { offset: 0.25 } : {}),
  }));
}
const one = [{ x: 0.5, length: 0.3, material: 1, bpm: 120, playing: true as const, seq: 1, tone: 3 }];

const browser = await launchBrowser();
const server = await serveDist(await testPageRoutes('exportbench', ENTRY));
const opened = await openPage(browser, `${server.url}exportbench.html`);
try {
  const page = opened.page;
  await page.waitForFunction(() => (window as any).__exportBench);
  const render = (request: ExportRequest) =>
    page.evaluate(([q]) => (window as any).__exportBench.render(q), [request] as const);
  const load = () => loadavg()[0]!.toFixed(1);
  console.log(
    `export benchmarks (headless Chromium, 48000 Hz, ${SECONDS} s tracks, ${new Date().toISOString()}, load ${load()})`,
  );
  const cases: [string, ExportRequest['scene']['entries']][] = [
    ['1 ball (Woodblock)', one],
    ['12 balls, every material', twelve((i) => i % 12)],
    ['12 balls, partials voices only', twelve((i) => [0, 2, 3, 5, 6, 9, 10, 11][i % 8]!)],
    [
      '12 balls with subdivisions 2..4',
      twelve((i) => (i + 3) % 13).map((e, i) => ({ ...e, subdivision: 2 + (i % 3), accents: [2, 0, 1, 0] })),
    ],
  ];
  for (const [name, entries] of cases) {
    const r = await render({ scene: { entries, settings }, length: { seconds: SECONDS }, sampleRate: 48000 });
    console.log(
      `speed ${name.padEnd(32)}: ${r.speed.toFixed(1)}x real time (the live engine: 1x), planning ${r.planMs.toFixed(0)} ms, ` +
        `peak ${(20 * Math.log10(r.peak)).toFixed(2)} dBFS (load ${load()})`,
    );
  }
} finally {
  await opened.close();
  await server.close();
  await browser.close();
}
