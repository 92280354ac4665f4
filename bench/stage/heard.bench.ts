// The picture on the heard clock, in headless Chromium (figures, never pass/fail):
//  - Picture: how evenly the drawn swing's time advances from frame to frame against the frame
//    clock, p95 of |its step − the frame's step|, for the context's clock (what the picture was
//    drawn at before) and for the picture's clock, from the same frames.
//  - At the ear: for each drawn turning point, its time on the heard clock minus its beat's
//    onset (beats land on their scheduled sample, so the onset is the beat's time); and the
//    drawn ball against the swing at each frame's heard time, px. The heard time of a frame is
//    the output timestamp mapped to the frame, unfiltered: a reading independent of the
//    picture's own filtered clock.
import { loadavg } from 'node:os';
import { fileURLToPath } from 'node:url';
import { bundleForTest, launchBrowser, openPage, serveDist } from '../../ui/e2e/harness/index.ts';
import type { HeardFrame } from './heard_probe.ts';

const scene = [{ x: 0.5, length: 0.6, material: 0, bpm: 90, angle: 0.4, seq: 1, playing: true }];
const sorted = (xs: number[]) => [...xs].sort((a, b) => a - b);
const quantile = (xs: number[], q: number) => sorted(xs)[Math.min(xs.length - 1, Math.floor(q * xs.length))]!;

/** Times (on `clock`) at which x turned: vertex of the parabola through three frames. */
function turns(rows: HeardFrame[], clock: (r: HeardFrame) => number, x: (r: HeardFrame) => number): number[] {
  const out: number[] = [];
  for (let i = 1; i + 1 < rows.length; i++) {
    const [a, b, c] = [rows[i - 1]!, rows[i]!, rows[i + 1]!];
    const [t0, t1, t2] = [clock(a), clock(b), clock(c)];
    const [x0, x1, x2] = [x(a), x(b), x(c)];
    if (!(t0 < t1 && t1 < t2) || (x1 - x0) * (x2 - x1) >= 0) continue;
    const d = (t0 - t1) * (t0 - t2) * (t1 - t2);
    const A = (t2 * (x1 - x0) + t1 * (x0 - x2) + t0 * (x2 - x1)) / d;
    const B = (t2 * t2 * (x0 - x1) + t1 * t1 * (x2 - x0) + t0 * t0 * (x1 - x2)) / d;
    out.push(-B / (2 * A));
  }
  return out;
}

const server = await serveDist();
const browser = await launchBrowser();
try {
  const opened = await openPage(browser, server.url, {
    storage: { 'metronome.scene.v1': JSON.stringify(scene), 'metronome.materialsopen.v1': '0' },
  });
  const { page } = opened;
  await page.evaluate(() => (window as any).__pendalo.ready);
  await page.addScriptTag({
    content: await bundleForTest(fileURLToPath(new URL('./heard_probe.ts', import.meta.url))),
    type: 'module',
  });
  await page.waitForFunction(() => (window as any).__heardBench);
  await page.waitForTimeout(1500);
  const { rows, start, beat } = (await page.evaluate(() => (window as any).__heardBench.record(600))) as {
    rows: HeardFrame[];
    start: number;
    beat: number;
  };
  const load = loadavg()[0]!.toFixed(1);
  const steps = (clock: (r: HeardFrame) => number) =>
    rows
      .slice(1)
      .map((r, i) => Math.abs((clock(r) - clock(rows[i]!)) * 1000 - (r.frameMs - rows[i]!.frameMs)));
  const ms = (x: number) => x.toFixed(2).padStart(7);
  console.log(`picture on the heard clock (headless Chromium, ${rows.length} frames, load average ${load})`);
  console.log(`  Picture: |step of the drawn time - step of the frame|, ms     median      p95`);
  const old = steps((r) => r.contextTime);
  const now = steps((r) => r.picture);
  console.log(
    `    drawn at the context's clock (before)                   ${ms(quantile(old, 0.5))}  ${ms(quantile(old, 0.95))}`,
  );
  console.log(
    `    drawn at the heard clock (now)                          ${ms(quantile(now, 0.5))}  ${ms(quantile(now, 0.95))}`,
  );
  const beatOf = (t: number) => start + Math.round((t - start) / beat) * beat;
  const turnErrors = (x: (r: HeardFrame) => number) =>
    turns(rows, (r) => r.heard, x).map((t) => (t - beatOf(t)) * 1000);
  const before = turnErrors((r) => r.oldX);
  const after = turnErrors((r) => r.drawnX);
  console.log(`  At the ear: drawn turn minus onset on the heard clock, ms   median  worst |.|  turns`);
  const worst = (xs: number[]) => Math.max(...xs.map(Math.abs));
  console.log(
    `    drawn at the context's clock (before)                   ${ms(quantile(before, 0.5))}  ${ms(worst(before))}  ${before.length}`,
  );
  console.log(
    `    drawn at the heard clock (now)                          ${ms(quantile(after, 0.5))}  ${ms(worst(after))}  ${after.length}`,
  );
  const px = (x: (r: HeardFrame) => number) => rows.map((r) => Math.abs(x(r) - r.swingX));
  console.log(`  drawn ball minus the swing at the frame's heard time, px     median      p95`);
  console.log(
    `    drawn at the context's clock (before)                   ${ms(
      quantile(
        px((r) => r.oldX),
        0.5,
      ),
    )}  ${ms(
      quantile(
        px((r) => r.oldX),
        0.95,
      ),
    )}`,
  );
  console.log(
    `    drawn at the heard clock (now)                          ${ms(
      quantile(
        px((r) => r.drawnX),
        0.5,
      ),
    )}  ${ms(
      quantile(
        px((r) => r.drawnX),
        0.95,
      ),
    )}`,
  );
  if (opened.errors.length) console.log('  page errors:', opened.errors);
  await opened.close();
} finally {
  await browser.close();
  await server.close();
}
