// How far ahead of its reported clock the audio context may already be rendering. A context
// renders in bursts (one 128-frame quantum at a time in WebKitGTK, about 10 ms in Chromium, far
// more behind some device buffers) and its clock leaps by a burst at a time; a note placed less
// than a burst ahead of the clock can land in audio already rendered and start late, cut. So a
// start lead is the larger of the usual lead and the largest recent leap plus a margin.
// Pure: each reading of the context's clock comes with the frame clock's time.

export interface RenderAhead {
  lastContext: number;
  lastMs: number;
  /** Recent leaps of the context's clock beyond the time that passed, seconds, newest last. */
  leaps: number[];
}

/** Readings kept: about two seconds of scheduler steps. */
const KEPT = 80;
/** Readings farther apart than this say nothing about a burst. */
const MAX_GAP_MS = 500;
/** A leap larger than this is a jump of the clock, not a burst of rendering. */
const MAX_LEAP = 0.5;

export function createRenderAhead(): RenderAhead {
  return { lastContext: Number.NaN, lastMs: Number.NaN, leaps: [] };
}

export function observeClock(prev: RenderAhead, contextTime: number, frameMs: number): RenderAhead {
  if (!Number.isFinite(contextTime) || !Number.isFinite(frameMs)) return prev;
  const gapMs = frameMs - prev.lastMs;
  const leaps = [...prev.leaps];
  const leap = contextTime - prev.lastContext - gapMs / 1000;
  if (gapMs > 0 && gapMs <= MAX_GAP_MS && contextTime > prev.lastContext && leap <= MAX_LEAP) {
    leaps.push(leap);
    if (leaps.length > KEPT) leaps.shift();
  }
  return { lastContext: contextTime, lastMs: frameMs, leaps };
}

/** Forgets the last reading, keeping the leaps: the next reading starts a fresh pair. */
export function restartReadings(prev: RenderAhead): RenderAhead {
  return { ...prev, lastContext: Number.NaN, lastMs: Number.NaN };
}

/** The largest recent leap, seconds; 0 before any. */
export function renderAhead(state: RenderAhead): number {
  return state.leaps.reduce((max, leap) => Math.max(max, leap), 0);
}

/** Beat 0's lead: `usual` where the context can honour it, else the earliest whole start. */
export function startLead(state: RenderAhead, usual: number, margin: number): number {
  return Math.max(usual, renderAhead(state) + margin);
}
