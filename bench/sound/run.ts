// Sound benchmarks: `node --import tsx bench/sound/run.ts` (after `node scripts/build-page.mjs`).
// Runs the live engine in headless Chromium and prints every figure; the machine is shared, so
// these are measurements to read, never pass/fail thresholds.
import { loadavg } from 'node:os';
import { fileURLToPath } from 'node:url';
import { launchBrowser, openPage, serveDist, testPageRoutes } from '../../ui/e2e/harness/index.ts';

const ENTRY = fileURLToPath(new URL('./bench_page.ts', import.meta.url));
const BEATS = 200;

function summary(errors: number[], rate: number): string {
  const found = errors.filter((e) => Number.isFinite(e));
  const ms = (frames: number) => ((frames / rate) * 1000).toFixed(1);
  const sorted = [...found].sort((a, b) => a - b);
  const median = sorted[Math.floor(sorted.length / 2)] ?? NaN;
  const exact = found.filter((e) => e > -1e-6 && e < 1).length;
  const worst = sorted.length ? Math.max(Math.abs(sorted[0]!), Math.abs(sorted[sorted.length - 1]!)) : NaN;
  return `${exact}/${errors.length} within 1 sample, median ${median.toFixed(1)} frames (${ms(median)} ms), ` +
    `worst ${worst.toFixed(1)} frames (${ms(worst)} ms), spread ${ms(sorted[0] ?? NaN)}..${ms(sorted[sorted.length - 1] ?? NaN)} ms` +
    (found.length < errors.length ? `, ${errors.length - found.length} not found` : '');
}

const browser = await launchBrowser(['--enable-blink-features=AudioContextPlaybackStats']);
const server = await serveDist(await testPageRoutes('bench', ENTRY));
const opened = await openPage(browser, `${server.url}bench.html`);
try {
  const page = opened.page;
  await page.waitForFunction(() => (window as any).__bench);
  await page.evaluate(() => (window as any).__bench.start());
  const rate: number = await page.evaluate(() => (window as any).__bench.sampleRate());
  const call = <T>(name: string, ...args: unknown[]): Promise<T> =>
    page.evaluate(([n, a]) => (window as any).__bench[n as string](...(a as unknown[])), [name, args] as const) as Promise<T>;

  const load = () => loadavg()[0]!.toFixed(1);
  console.log(`sound benchmarks (headless Chromium, ${rate} Hz, ${new Date().toISOString()}, load average ${load()})`);
  const { errors: scheduled, placedLate, fairErrors } = await call<{ errors: number[]; placedLate: number; fairErrors: number[] }>('scheduled', BEATS);
  const timer = await call<number[]>('timerDriven', BEATS);
  console.log(`P1 onset error, 12 schedules at 60..300 bpm, ${BEATS} beats`);
  console.log(`   look-ahead engine  : ${summary(scheduled, rate)}`);
  console.log(`                        ${placedLate} beats placed after their time by a starved scheduler step (load ${load()})`);
  console.log(`     placed >= 20 ms ahead: ${summary(fairErrors, rate)}`);
  console.log(`   setTimeout per beat: ${summary(timer, rate)}`);

  console.log('P2 one pendulum at 120 bpm, page thread blocked 12 times at random moments');
  for (const ms of [0, 60, 150, 250]) {
    const r = await call<{ beats: number; onTime: number; late: number; lost: number; worstLateMs: number; placedLate: number }>('blocked', ms, 12);
    console.log(`   ${String(ms).padStart(3)} ms blocks: ${r.beats} beats, ${r.onTime} on time, ${r.late} late (worst ${r.worstLateMs.toFixed(1)} ms), ` +
      `${r.lost} lost; ${r.placedLate} placed after their time (load ${load()})`);
  }

  const heavy = await call<{ perBeatMs: number[]; underruns: number | null; stats: string }>('heaviest', 15);
  const sorted = [...heavy.perBeatMs].sort((a, b) => a - b);
  const med = sorted[Math.floor(sorted.length / 2)]!;
  console.log(`P5 heaviest beat, 12 Organ triads (252 sources), 15 beats: best ${sorted[0]!.toFixed(2)} ms, median ${med.toFixed(2)} ms ` +
    `(${(med / 12).toFixed(3)} ms per pendulum), worst ${sorted[sorted.length - 1]!.toFixed(2)} ms (load ${load()}); ` +
    `underruns: ${heavy.underruns ?? 'n/a'} (${heavy.stats})`);

  const offline = (await call<number[]>('heaviestOffline', 30)).sort((a, b) => a - b);
  const offMed = offline[Math.floor(offline.length / 2)]!;
  console.log(`   the same build into an offline graph (no rendering thread to wait for): median ${offMed.toFixed(2)} ms ` +
    `(${(offMed / 12).toFixed(3)} ms per pendulum), best ${offline[0]!.toFixed(2)} ms`);

  const peaks: Record<string, number> = {};
  for (const [name, strong, octave, recording] of [
    ['accented (soft), recording', true, false, true], ['accented (ring), recording', true, true, true],
    ['weak, recording', false, false, true], ['accented, partials fallback', true, false, false],
  ] as const) {
    let worst = 0;
    for (let i = 0; i < 5; i++) worst = Math.max(worst, await call<number>('waveChord', strong, octave, recording));
    peaks[name] = worst;
  }
  console.log('Peak output of the pendulum wave\'s eight Bells striking together (master 0.8, no limiter):');
  for (const [name, peak] of Object.entries(peaks)) console.log(`   ${name.padEnd(28)} ${peak.toFixed(3)} (${(20 * Math.log10(peak)).toFixed(1)} dBFS)`);
  if (opened.errors.length) console.log('page errors:', opened.errors);
} finally {
  await opened.close();
  await server.close();
  await browser.close();
}
