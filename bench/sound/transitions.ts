// Every beat through transitions, before and after:
// `node --import tsx bench/sound/transitions.ts [ref] [--faults] [--seed=N]` (after
// `node scripts/build-page.mjs`; --faults names each lost, doubled and cut beat and the event
// before it). "Before" is the engine and stage behaviour of `ref` (main by default), taken from
// git and bundled beside today's; both run the same timeline on stepped offline contexts in
// headless Chromium, so the figures are exact, not load-dependent.
import { execFileSync } from 'node:child_process';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { loadavg, tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { launchBrowser, openPage, serveDist, testPageRoutes } from '../../ui/e2e/harness/index.ts';
import type { Figures } from './transitions_page.ts';

const args = process.argv.slice(2);
const showFaults = args.includes('--faults');
const ref = args.find((a) => !a.startsWith('--')) ?? 'main';
// Another seed gives another timeline of the same events, to look for faults the usual one misses.
const seed = Number(args.find((a) => a.startsWith('--seed='))?.slice(7) ?? 7);
const root = fileURLToPath(new URL('../..', import.meta.url));
const old = mkdtempSync(join(tmpdir(), 'pendalo-before-'));
execFileSync('sh', ['-c', `git -C '${root}' archive '${ref}' ui/src | tar -x -C '${old}'`]);
const entry = join(old, 'entry.ts');
writeFileSync(
  entry,
  `
import * as old from '${old}/ui/src/sound/index.ts';
const Before = old.SoundEngine;
import { SoundEngine as After, handTicker } from '${root}ui/src/sound/index.ts';
import { runPendulum, RHYTHM } from '${root}bench/sound/transitions_page.ts';
const before = {
  // The engine that can call off a restarted ball's beats came with the stage whose resize
  // keeps every beat grid; before it, every resize restarted every sounding ball.
  resizeRestarts: typeof Before.prototype.cancel !== 'function',
  make(context) {
    // An old engine starts its own 25 ms interval, a newer one takes a ticker; the benchmark
    // steps either itself.
    const interval = window.setInterval;
    window.setInterval = () => 0;
    try {
      const engine = new Before({ context, random: () => 0.999, ticker: { start() {}, stop() {} } });
      // An engine older than its masterDelay may still have the limiter, and its delay.
      if (!engine.masterDelay) engine.masterDelay = () => old['masterLatency']?.(context) ?? 0;
      engine.samplesLoaded = new Promise((r) => { const wait = () => engine.buffers.some((b) => b) ? r() : setTimeout(wait, 20); wait(); });
      return engine;
    } finally {
      window.setInterval = interval;
    }
  },
};
const after = {
  resizeRestarts: false,
  make: (context) => new After({ context, ticker: handTicker(), random: () => 0.999 }),
};
window.__transitions = {
  run: (which, i, seed) =>
    which === 'rhythm' || which === 'steady'
      ? runPendulum(after, i, seed, RHYTHM, which === 'steady')
      : runPendulum(which === 'before' ? before : after, i, seed),
};
`,
);

const browser = await launchBrowser();
const server = await serveDist(await testPageRoutes('transitions', entry));
const opened = await openPage(browser, `${server.url}transitions.html`);
try {
  const page = opened.page;
  await page.waitForFunction(() => (window as any).__transitions);
  console.log(
    `transitions: 12 pendulums at 60..300 bpm, 20 pauses, 20 restarts, 2 resize storms (40 resizes 16 ms apart), ` +
      `20 stalls of 150 ms; offline at 25600 Hz, stepped every 25 ms, seed ${seed} (${new Date().toISOString()}, load average ${loadavg()[0]!.toFixed(1)})`,
  );
  for (const which of ['before', 'after', 'steady', 'rhythm'] as const) {
    const total: Record<string, number> = {};
    const faults: string[] = [];
    for (let i = 0; i < 12; i++) {
      const f: Figures = await page.evaluate(([w, n, s]) => (window as any).__transitions.run(w, n, s), [
        which,
        i,
        seed,
      ] as const);
      for (const [k, v] of Object.entries(f))
        if (typeof v === 'number' && !k.startsWith('worst')) total[k] = (total[k] ?? 0) + v;
      total.worstLate = Math.max(total.worstLate ?? 0, f.worstLate);
      total.worstOnTime = Math.max(total.worstOnTime ?? 0, f.worstOnTime ?? 0);
      faults.push(...(f.faults ?? []));
    }
    const ms = (s: number | undefined) => ((s ?? 0) * 1000).toFixed(0);
    const label = {
      before: `before (${ref})`,
      after: 'after        ',
      steady: 'after, Click in fours, bar 3 1 0 2 1 0, no transitions',
      rhythm: 'after, Click in fours, bar 3 1 0 2 1 0, through the transitions',
    }[which];
    const rhythmic = which === 'rhythm' || which === 'steady';
    const unit = rhythmic ? 'strikes' : 'beats';
    console.log(
      `   ${label}: ${total.expected} ${unit} due; ` +
        `${total.onTime} on their sample (within ${(total.worstOnTime ?? 0).toFixed(2)} frames), ` +
        `${total.late} late (${total.lateAfterStall} due in a stall or 0.1 s after it; latest ${ms(total.worstLate)} ms), ` +
        `${total.lost} lost (${total.lostAfterStall} due in a stall or 0.1 s after it), ${total.doubled} doubled or stray, ` +
        (rhythmic
          ? "levels not judged (a click's peak hangs on where between two frames it starts)"
          : `${total.cut} cut (below 80 % of the on-time level), ${total.faded} below it as a pause faded them`) +
        (total.countedLate !== undefined ? `; the engine counted ${total.countedLate} late hand-outs` : '') +
        (rhythmic ? `; ${total.atSilent} onsets where a silent beat rests` : ''),
    );
    if (showFaults) for (const line of faults) console.log(`      ${line}`);
  }
  if (opened.errors.length) console.log(`page errors: ${opened.errors.join(' | ')}`);
} finally {
  await opened.close();
  await server.close();
  await browser.close();
  rmSync(old, { recursive: true, force: true });
}
