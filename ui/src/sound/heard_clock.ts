// The heard clock: the audio-clock time that reaches the listener's ear at a given moment of
// the frame clock. The context's `currentTime` is where rendering has got to; what is heard
// lags it by the output latency, and the clock itself moves in steps of a render burst (9 to
// 20 ms per 16.7 ms frame in Chromium). Drawn at `currentTime`, a swing judders and runs early.
//
// Where the platform gives a usable output timestamp, its position mapped to the frame's time
// is the heard time (the latency is already in it). Elsewhere, `currentTime` minus the reported
// latency. Either estimate is followed by a clock that advances with the frame clock and is
// pulled gently towards the estimate, so every frame moves the picture by its own length.
// Pure: readings and the frame time are handed in.

/** What the audio context reports, read once per frame. */
export interface OutputReading {
  /** The context's `currentTime`, seconds. */
  contextTime: number;
  baseLatency?: number;
  outputLatency?: number;
  /** `getOutputTimestamp()`, when the platform has it. */
  stamp?: { contextTime?: number; performanceTime?: number } | null;
  /** The frame clock (ms) when this was read; a frame drawn late reads after its own time. */
  readMs?: number;
}

export type HeardSource = 'stamp' | 'latency';

export interface HeardClock {
  /** Heard time, seconds on the audio clock. */
  time: number;
  /** The frame-clock time (ms) this reading belongs to. */
  frameMs: number;
  via: HeardSource;
  /** Context time minus heard time, smoothed: what a frozen picture keeps behind the clock. */
  lag: number;
}

/** A reported latency above this is not believed. */
export const MAX_LATENCY = 0.5;
/** A stamp older than this (or from the future) has stopped following the output. */
const STAMP_MAX_AGE_MS = 250;
const STAMP_MIN_AGE_MS = -50;
/** Share of the estimate's distance taken each frame: light enough to hide render bursts. */
const PULL_STAMP = 0.1;
const PULL_LATENCY = 0.05;
/** Farther than this from the estimate, the clock jumps to it (start, resume, device change). */
const SNAP = 0.05;
/** A frame step outside this (seconds) is no step to advance by. */
const MAX_STEP = 0.25;

/** A latency value as reported: missing, negative, not finite or implausibly large counts as 0. */
export function sanitiseLatency(value: unknown): number {
  return typeof value === 'number' && Number.isFinite(value) && value >= 0 && value <= MAX_LATENCY
    ? value
    : 0;
}

/**
 * The output timestamp's position at `frameMs`, or null when it is missing, stale, or not on
 * the page's frame clock (WebKitGTK's `performanceTime` runs on another clock altogether).
 */
export function stampEstimate(reading: OutputReading, frameMs: number): number | null {
  const { stamp, contextTime } = reading;
  if (!stamp) return null;
  const position = stamp.contextTime;
  const at = stamp.performanceTime;
  if (typeof position !== 'number' || typeof at !== 'number') return null;
  if (!Number.isFinite(position) || !Number.isFinite(at) || at <= 0 || position <= 0) return null;
  // How stale the stamp is, from when it was read; where it lands, from the frame's own time.
  const late = lateBy(reading, frameMs);
  const age = frameMs + late * 1000 - at;
  if (!(age >= STAMP_MIN_AGE_MS && age <= STAMP_MAX_AGE_MS)) return null;
  const heard = position + (frameMs - at) / 1000;
  // What is heard was rendered before; it lags rendering by at most a believable latency.
  const rendered = contextTime - late;
  if (heard > rendered + 0.01 || heard < rendered - MAX_LATENCY - 0.05) return null;
  return heard;
}

/** Seconds the reading was taken after the frame's time: 0 when unknown or not after it. */
function lateBy(reading: OutputReading, frameMs: number): number {
  const late = (reading.readMs ?? frameMs) - frameMs;
  return Number.isFinite(late) && late > 0 && late <= MAX_STEP * 1000 ? late / 1000 : 0;
}

/** The context's time minus its reported latency, taken back to the frame's time. */
export function latencyEstimate(reading: OutputReading, frameMs = reading.readMs ?? 0): number {
  return (
    reading.contextTime -
    lateBy(reading, frameMs) -
    sanitiseLatency(reading.baseLatency) -
    sanitiseLatency(reading.outputLatency)
  );
}

/**
 * The heard clock at `frameMs` after `prev` (null at the first frame). Follows the frame clock,
 * pulled towards the platform's estimate; jumps to it when it is far off or changes kind.
 */
export function advanceHeardClock(
  prev: HeardClock | null,
  reading: OutputReading,
  frameMs: number,
): HeardClock {
  if (!Number.isFinite(reading.contextTime)) {
    return prev ?? { time: 0, frameMs, via: 'latency', lag: 0 };
  }
  const stamped = stampEstimate(reading, frameMs);
  const via: HeardSource = stamped === null ? 'latency' : 'stamp';
  const estimate = stamped ?? latencyEstimate(reading, frameMs);
  const step = prev ? (frameMs - prev.frameMs) / 1000 : NaN;
  let time = estimate;
  let followed = false;
  if (prev && prev.via === via && step >= 0 && step <= MAX_STEP) {
    const predicted = prev.time + step;
    const error = estimate - predicted;
    if (Math.abs(error) <= SNAP) {
      time = predicted + (via === 'stamp' ? PULL_STAMP : PULL_LATENCY) * error;
      followed = true;
    }
  }
  // Nothing is heard that has not been rendered by the frame's time.
  const rendered = reading.contextTime - lateBy(reading, frameMs);
  time = Math.min(time, rendered);
  const lagNow = rendered - time;
  const lag = prev && followed ? prev.lag + PULL_LATENCY * (lagNow - prev.lag) : lagNow;
  return { time, frameMs, via, lag };
}
