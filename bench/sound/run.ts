// Sound benchmarks: `node --import tsx bench/sound/run.ts [P1 P2 P5 peak]` (after `node scripts/build-page.mjs`).
// Runs the live engine in headless Chromium and prints every figure; the machine is shared, so
// these are measurements to read, never pass/fail thresholds.
import { loadavg } from 'node:os';
import { fileURLToPath } from 'node:url';
import { launchBrowser, openPage, serveDist, testPageRoutes } from '../../ui/e2e/harness/index.ts';

// Sections to run, by name (P1, P2, P5, peak, level, cache); all when none is named.
const only = process.argv.slice(2);
const wanted = (section: string) => only.length === 0 || only.includes(section);

const ENTRY = fileURLToPath(new URL('./bench_page.ts', import.meta.url));
const BEATS = 200;

function summary(errors: number[], rate: number): string {
  const found = errors.filter((e) => Number.isFinite(e));
  const ms = (frames: number) => ((frames / rate) * 1000).toFixed(1);
  const sorted = [...found].sort((a, b) => a - b);
  const median = sorted[Math.floor(sorted.length / 2)] ?? NaN;
  const exact = found.filter((e) => e > -1e-6 && e < 1).length;
  const worst = sorted.length ? Math.max(Math.abs(sorted[0]!), Math.abs(sorted[sorted.length - 1]!)) : NaN;
  return (
    `${exact}/${errors.length} within 1 sample, median ${median.toFixed(1)} frames (${ms(median)} ms), ` +
    `worst ${worst.toFixed(1)} frames (${ms(worst)} ms), spread ${ms(sorted[0] ?? NaN)}..${ms(sorted[sorted.length - 1] ?? NaN)} ms` +
    (found.length < errors.length ? `, ${errors.length - found.length} not found` : '')
  );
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
    page.evaluate(([n, a]) => (window as any).__bench[n as string](...(a as unknown[])), [
      name,
      args,
    ] as const) as Promise<T>;

  const load = () => loadavg()[0]!.toFixed(1);
  console.log(
    `sound benchmarks (headless Chromium, ${rate} Hz, ${new Date().toISOString()}, load average ${load()})`,
  );
  if (wanted('P1')) {
    const {
      errors: scheduled,
      placedLate,
      fairErrors,
    } = await call<{ errors: number[]; placedLate: number; fairErrors: number[] }>('scheduled', BEATS);
    const timer = await call<number[]>('timerDriven', BEATS);
    console.log(`P1 onset error, 12 schedules at 60..300 bpm, ${BEATS} beats`);
    console.log(`   look-ahead engine  : ${summary(scheduled, rate)}`);
    console.log(
      `                        ${placedLate} beats placed after their time by a starved scheduler step (load ${load()})`,
    );
    console.log(`     placed >= 20 ms ahead: ${summary(fairErrors, rate)}`);
    console.log(`   setTimeout per beat: ${summary(timer, rate)}`);
  }

  if (wanted('P2')) {
    console.log('P2 one pendulum at 120 bpm, page thread blocked 12 times at random moments');
    for (const ms of [0, 60, 150, 250]) {
      const r = await call<{
        beats: number;
        onTime: number;
        late: number;
        lost: number;
        worstLateMs: number;
        placedLate: number;
      }>('blocked', ms, 12);
      console.log(
        `   ${String(ms).padStart(3)} ms blocks: ${r.beats} beats, ${r.onTime} on time, ${r.late} late (worst ${r.worstLateMs.toFixed(1)} ms), ` +
          `${r.lost} lost; ${r.placedLate} placed after their time (load ${load()})`,
      );
    }
  }

  if (wanted('P5')) {
    type Heavy = { perBeatMs: number[]; fromRendering: number[]; underruns: number | null; stats: string };
    const median = (xs: number[]) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)]!;
    const warm20 = (h: Heavy) => h.perBeatMs.filter((_, i) => h.fromRendering[i] === 12);
    const perPendulum = (ms: number) => `${ms.toFixed(2)} ms (${(ms / 12).toFixed(3)} ms per pendulum)`;
    console.log('P5 heaviest beat, 12 Organ triads (252 sources when built live), 20 beats each way');
    for (const mode of ['live', 'rendered'] as const) {
      const heavy = await call<Heavy>('heaviest', 20, mode);
      const warm = heavy.perBeatMs.filter((_, i) => heavy.fromRendering[i] === 12);
      const cold = heavy.perBeatMs.filter((_, i) => heavy.fromRendering[i] !== 12);
      const figures =
        mode === 'live'
          ? `median ${perPendulum(median(heavy.perBeatMs))}, best ${heavy.perBeatMs.reduce((a, b) => Math.min(a, b)).toFixed(2)} ms`
          : `${warm.length} beats struck from renderings: median ${warm.length ? perPendulum(median(warm)) : 'n/a'}, ` +
            `worst ${warm.length ? Math.max(...warm).toFixed(2) : 'n/a'} ms; ${cold.length} built live while rendering: ` +
            `${cold.map((ms) => ms.toFixed(1)).join(', ')} ms`;
      console.log(
        `   ${mode === 'live' ? 'built live every beat' : 'as the engine plays  '}: ${figures} (load ${load()})`,
      );
      console.log(`      underruns: ${heavy.underruns ?? 'n/a'} (${heavy.stats})`);
    }
    // The same heaviest moment with every beat in fours: 48 strikes handed out in one step.
    const four = await call<Heavy>('heaviest', 20, 'rendered', 5, 4);
    const warmFour = four.perBeatMs.filter((_, i) => four.fromRendering[i] === 48);
    console.log(
      `   12 Organ triads in fours (beat and 3 subdivisions each, 48 strikes), as the engine plays: ${warmFour.length} struck from renderings: ` +
        `median ${warmFour.length ? (median(warmFour) / 48).toFixed(3) : 'n/a'} ms per strike (beats alone: ` +
        `${(median(warm20(await call<Heavy>('heaviest', 20, 'rendered'))) / 12).toFixed(3)} ms per strike), ` +
        `worst ${warmFour.length ? Math.max(...warmFour).toFixed(2) : 'n/a'} ms a moment (load ${load()})`,
    );
    // A recording's rendering is struck through a gain stage with its envelope: the dearer strike.
    const gongs = await call<Heavy>('heaviest', 20, 'rendered', 11);
    const warmGongs = gongs.perBeatMs.filter((_, i) => gongs.fromRendering[i] === 12);
    console.log(
      `   12 Gong triads, as the engine plays: ${warmGongs.length} beats struck from renderings: median ` +
        `${warmGongs.length ? perPendulum(median(warmGongs)) : 'n/a'}, worst ${warmGongs.length ? Math.max(...warmGongs).toFixed(2) : 'n/a'} ms (load ${load()})`,
    );

    const set = await call<{
      registerMs: number;
      fromRendering: number;
      live: number;
      lastLiveAfter: number;
      worstStepMs: number;
      medianStepMs: number;
    }>('startingSet', 4);
    console.log(
      `   12 Organ triads registered at once (60..300 bpm, 4 s): registering ${set.registerMs.toFixed(2)} ms; ` +
        `${set.fromRendering} beats struck from renderings, ${set.live} built live (the last ${set.lastLiveAfter.toFixed(2)} s after registering); ` +
        `scheduler step median ${set.medianStepMs.toFixed(2)} ms, worst ${set.worstStepMs.toFixed(2)} ms (load ${load()})`,
    );
  }

  if (wanted('peak')) {
    const peaks: Record<string, number> = {};
    for (const [name, strong, octave, recording] of [
      ['accented (soft), recording', true, false, true],
      ['accented (ring), recording', true, true, true],
      ['weak, recording', false, false, true],
      ['accented, partials fallback', true, false, false],
    ] as const) {
      let worst = 0;
      for (let i = 0; i < 5; i++)
        worst = Math.max(worst, await call<number>('waveChord', strong, octave, recording));
      peaks[name] = worst;
    }
    console.log("Peak output of the pendulum wave's eight Bells striking together (master 0.8, no limiter):");
    for (const [name, peak] of Object.entries(peaks))
      console.log(`   ${name.padEnd(28)} ${peak.toFixed(3)} (${(20 * Math.log10(peak)).toFixed(1)} dBFS)`);
  }

  if (wanted('level')) {
    const dB = (x: number) => `${(20 * Math.log10(x)).toFixed(1)} dBFS`.padStart(11);
    const routes = {
      direct: await call<Record<string, number>>('loudPeaks', 'direct'),
      limiter: await call<Record<string, number>>('loudPeaks', 'limiter'),
      soft: await call<Record<string, number>>('loudPeaks', 'soft'),
    };
    console.log(
      'Peak of the output, offline at 44100 Hz: master 0.8 straight out / through the limiter / soft ceiling only',
    );
    for (const name of Object.keys(routes.direct))
      console.log(
        `   ${name.padEnd(56)} ${dB(routes.direct[name]!)} ${dB(routes.limiter[name]!)} ${dB(routes.soft[name]!)}`,
      );
    type Lone = { material: number; before: number; levelDb: number; correlation: number }[];
    for (const route of ['limiter', 'soft'] as const) {
      const lone = await call<Lone>('loneBeats', route);
      const worstDb = Math.max(...lone.map((b) => Math.abs(b.levelDb)));
      const leastCorrelation = Math.min(...lone.map((b) => b.correlation));
      const peaks = lone.map((b) => b.before);
      console.log(
        `   a lone weak beat of each material on C4 (${dB(Math.min(...peaks)).trim()} to ${dB(Math.max(...peaks)).trim()}), ` +
          `${route === 'limiter' ? 'limiter' : 'soft ceiling'}: peak moved at most ${worstDb.toFixed(4)} dB, ` +
          `correlation at least ${leastCorrelation.toFixed(7)}`,
      );
    }
  }

  if (wanted('cache')) {
    type CacheRun = {
      beats: number;
      fromRendering: number;
      made: number;
      madePerSecond: number;
      bytes: number;
      renderMs: number[];
    };
    console.log(
      'Twelve Gongs at 20..31 bpm, accent "soft", 600 s of simulated time; figures after the first 60 s; ' +
        'then the same in fours with a bar of strong, normal, silent, medium, normal',
    );
    for (const [rate, subdivision] of [
      [48000, 1],
      [48000, 4],
      [192000, 1],
      [192000, 4],
    ] as const) {
      const r = await call<CacheRun>('gongCache', rate, 600, 60, subdivision);
      const ms = [...r.renderMs].sort((a, b) => a - b);
      console.log(
        `   ${String(rate).padStart(6)} Hz${subdivision > 1 ? ', in fours' : '          '}: ${((100 * r.fromRendering) / r.beats).toFixed(1)} % of ${r.beats} strikes struck from renderings, ` +
          `${r.madePerSecond.toFixed(3)} renderings made per second (${r.made} in all), cache ${(r.bytes / 1e6).toFixed(1)} MB; ` +
          `a rendering takes ${ms[Math.floor(ms.length / 2)]?.toFixed(0) ?? 'n/a'} ms (load ${load()})`,
      );
    }
  }

  if (opened.errors.length) console.log('page errors:', opened.errors);
} finally {
  await opened.close();
  await server.close();
  await browser.close();
}
