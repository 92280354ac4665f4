// Own-sound benchmarks: `node --import tsx bench/sounds/run.ts` (after `node scripts/build-page.mjs`).
// A recording with 120 ms of leading silence and a soft attack at 120 bpm on C3, A4 and C6: its
// onsets in an exported track (samples) and in the live output (ms), the time to decode and
// prepare it, and what twelve such sounds hold beside the built-in recordings. Figures to read,
// never pass/fail thresholds: the machine is shared.
import { loadavg } from 'node:os';
import { fileURLToPath } from 'node:url';
import { launchBrowser, openPage, serveDist, testPageRoutes } from '../../ui/e2e/harness/index.ts';

const ENTRY = fileURLToPath(new URL('./sounds_page.ts', import.meta.url));
const MB = (bytes: number) => (bytes / 1e6).toFixed(1);
const spread = (xs: number[], digits: number) =>
  `${Math.min(...xs).toFixed(digits)}..${Math.max(...xs).toFixed(digits)}` +
  (xs.some(Number.isNaN) ? ' (some not found)' : '');

const browser = await launchBrowser();
const server = await serveDist(await testPageRoutes('bench', ENTRY));
const opened = await openPage(browser, `${server.url}bench.html`);
try {
  const page = opened.page;
  await page.waitForFunction(() => (window as any).__bench);
  await page.evaluate(() => (window as any).__bench.start());
  const call = <T>(name: string, ...args: unknown[]): Promise<T> =>
    page.evaluate(([n, a]) => (window as any).__bench[n as string](...(a as unknown[])), [
      name,
      args,
    ] as const) as Promise<T>;
  const rate: number = await call('sampleRate');
  console.log(
    `own-sound benchmarks (headless Chromium, live at ${rate} Hz, ${new Date().toISOString()}, load ${loadavg()[0]!.toFixed(1)})`,
  );
  for (const r of await call<{ note: string; errors: number[] }[]>('exported', 48000)) {
    console.log(
      `   exported 48 kHz, ${r.note}: onset − beat ${spread(r.errors, 0)} samples over ${r.errors.length} beats`,
    );
  }
  for (const r of await call<{ note: string; errors: number[] }[]>('live', 0)) {
    console.log(
      `   live output, ${r.note}: onset − beat ${spread(r.errors, 3)} ms over ${r.errors.length} beats`,
    );
  }
  for (const fileRate of [48000, 192000]) {
    const t = await call<{ decode: number; prepare: number }>('prepareTime', fileRate);
    console.log(
      `   4 s WAV at ${fileRate / 1000} kHz: decode alone ${t.decode.toFixed(1)} ms, decode and prepare ${t.prepare.toFixed(1)} ms (median of 7)`,
    );
  }
  for (const memoryRate of [48000, 192000]) {
    const m = await call<{ own: number; builtIn: number }>('memory', memoryRate);
    console.log(
      `   12 own sounds of 4 s at ${memoryRate / 1000} kHz: ${MB(m.own)} MB (stored samples and buffers); built-in recordings decoded at that rate ${MB(m.builtIn)} MB; beats' renderings up to 24.0 MB`,
    );
  }
  if (opened.errors.length > 0) console.log(`page errors: ${opened.errors.join('; ')}`);
} finally {
  await opened.close();
  await server.close();
  await browser.close();
}
