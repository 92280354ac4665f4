// Exactness of an exported file, strike by strike: a 12-ball scene with subdivisions rendered
// by the export at 48 kHz, minus every strike its balls' schedules give (each struck alone by
// the engine, the sum through the limiter's kernel), judged by subtraction; then the same scene
// played live by the real engine in headless Chromium, recorded, and each strike's onset set
// against the file's. Figures to read, never pass/fail: the machine is shared.
import { loadavg } from 'node:os';
import { fileURLToPath } from 'node:url';
import { openTestPage } from '../../ui/e2e/harness/index.ts';
import type { ExportRequest } from '../../ui/src/export/export_request.ts';
import { twelveBalls } from '../../ui/e2e/export/exactness/twelve_balls.ts';

const ENTRY = fileURLToPath(new URL('./exactness_page.ts', import.meta.url));
const SECONDS = Number(process.env.EXPORT_EXACT_SECONDS ?? 60);
// Tempi and offsets that put most strikes between frames.
const request: ExportRequest = {
  scene: twelveBalls(
    (i) => 60 + 11 * i,
    (i) => (i * 0.37) % 0.9,
  ),
  length: { seconds: SECONDS },
  sampleRate: 48000,
};
const load = () => loadavg()[0]!.toFixed(1);

const opened = await openTestPage('exactbench', ENTRY, '__exactBench');
try {
  const page = opened.page;
  let started = Date.now();
  const r = await page.evaluate((q) => (window as any).__exactBench.judge(q), request);
  const strikes = r.strikes as { offset: number; count: number; leftDb: number | null; mark: number }[];
  const once = strikes.filter((s) => s.count === 1);
  const onFrame = once.filter((s) => s.offset === 0);
  const clean = onFrame.filter((s) => (s.leftDb ?? -Infinity) <= -60);
  const worst = Math.max(...once.map((s) => Math.abs(s.offset)));
  console.log(
    `exactness by subtraction (12 balls, subdivisions 2-4, ${SECONDS} s at 48000 Hz, load ${load()}, ` +
      `${((Date.now() - started) / 1000).toFixed(0)} s): ${strikes.length} strikes expected ` +
      `(${strikes.filter((s) => s.mark === -1).length} subdivisions), ${onFrame.length} best explained on their frame ` +
      `(${clean.length} of them leaving <= -60 dB of the strike there), worst shift ${worst} frames, ` +
      `${strikes.filter((s) => s.count === 0).length} best explained as missing, ` +
      `${strikes.filter((s) => s.count === 2).length} as doubled; file minus strikes ${r.residualDb.toFixed(1)} dB ` +
      `of its peak (strikes placed at ${r.placement}); ${r.inFade} in the faded end not judged`,
  );
  started = Date.now();
  const live = await page.evaluate((q) => (window as any).__exactBench.live(q), request);
  console.log(
    `live recording beside the file (the real engine on an AudioContext, ${SECONDS} s, load ${load()}): ` +
      `${live.compared}/${live.strikes} strikes compared (the rest in a gap of the tap or unmatched), ` +
      `${live.withinOne} within 1 sample of the file's onset after aligning beat 0, worst ${live.worst.toFixed(2)} frames; ` +
      `live engine ${live.lateBeats} late beats (a late beat under load is the machine, not the schedule), ` +
      `${live.gaps} gaps in the recording`,
  );
} finally {
  await opened.close();
}
