// Exactness of an exported file, strike by strike: a 12-ball scene with subdivisions rendered
// by the export at 48 kHz, minus every strike its balls' schedules give (each struck alone by
// the engine, the sum through the limiter's kernel), judged by subtraction.
// Figures to read, never pass/fail.
import { loadavg } from 'node:os';
import { fileURLToPath } from 'node:url';
import { openTestPage } from '../../ui/e2e/harness/index.ts';

const ENTRY = fileURLToPath(new URL('../../ui/e2e/export/pages/exactness_page.ts', import.meta.url));
const SECONDS = Number(process.env.EXPORT_EXACT_SECONDS ?? 60);
const MATERIALS = [12, 11, 5, 0, 7, 1, 3, 9, 6, 10, 2, 8];
const entries = MATERIALS.map((material, i) => ({
  x: (i + 0.5) / 12,
  length: 0.3,
  material,
  note: 2 + ((i * 5) % 14),
  bpm: 60 + 11 * i,
  playing: true as const,
  seq: i + 1,
  ...(i > 0 ? { offset: (i * 0.37) % 0.9 } : {}),
  ...(i % 4 ? { subdivision: 1 + (i % 4) } : {}),
  ...(i === 2 ? { accents: [3, 1, 2, 0, 1] } : {}),
}));

const opened = await openTestPage('exactness', ENTRY, '__exactness');
try {
  const started = Date.now();
  const r = await opened.page.evaluate((q) => (window as any).__exactness.judge(q), {
    scene: { entries, settings: { musical: true, measure: 4, accent: 'ring' } },
    length: { seconds: SECONDS },
    sampleRate: 48000,
  });
  const strikes = r.strikes as { offset: number; leftDb: number | null; mark: number }[];
  const onFrame = strikes.filter((s) => s.offset === 0 && (s.leftDb ?? -Infinity) <= -60);
  const worst = Math.max(...strikes.map((s) => Math.abs(s.offset)));
  const subdivisions = strikes.filter((s) => s.mark === -1);
  console.log(
    `exactness by subtraction (12 balls, subdivisions 2-4, ${SECONDS} s at 48000 Hz, load ${loadavg()[0]!.toFixed(1)}, ` +
      `${((Date.now() - started) / 1000).toFixed(0)} s): ${strikes.length} strikes expected (${subdivisions.length} subdivisions), ` +
      `${onFrame.length} found on their frame (best shift 0, what is left there <= -60 dB of the strike), ` +
      `${strikes.filter((s) => s.offset !== 0).length} best explained off it, worst shift ${worst} frames; ` +
      `file minus strikes ${r.residualDb.toFixed(1)} dB of the peak (${r.placement}); ` +
      `${r.inFade} strikes in the faded end not judged; ${r.lateBeats} late beats in the render`,
  );
} finally {
  await opened.close();
}
