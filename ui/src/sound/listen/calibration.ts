// A calibration: clicks played through the program's own sound path (the master, its limiter,
// the device), heard back by the microphone through the same detector as the player, a few
// takes in a row, summarised by their median. With speakers the microphone hears them; with
// headphones the player holds them to it.

import type { RawOnset } from './listen_kernel.ts';
import { MAX_ROUND_TRIP, roundTripsOf, summariseTakes, takeRoundTrip, type RoundTrip } from './round_trip.ts';

export const CALIBRATION_CLICKS = 6;
export const CALIBRATION_TAKES = 3;
/** Far enough apart that one click's ring and echo are over before the next. */
export const CLICK_INTERVAL = 0.6;
/** Room before the first click, so it is scheduled well ahead of the output. */
const LEAD = 0.3;
const CLICK_SECONDS = 0.004;
const CLICK_LEVEL = 0.7;

export interface CalibrationDeps {
  ctx: BaseAudioContext;
  /** Where the program's strikes go: the master, before the limiter. */
  master: AudioNode;
  /** Waits on the page's timers. */
  wait(ms: number): Promise<void>;
  /** Seconds ahead a sound must be placed to sound whole: longer while a woken output settles. */
  startLead?(): number;
}

/** A short burst of decaying noise, the same every time: broad enough for any microphone. */
export function clickBuffer(ctx: BaseAudioContext): AudioBuffer {
  const length = Math.max(1, Math.round(CLICK_SECONDS * ctx.sampleRate));
  const buffer = ctx.createBuffer(1, length, ctx.sampleRate);
  const data = buffer.getChannelData(0);
  let seed = 0x2545f491;
  for (let i = 0; i < length; i++) {
    seed = (Math.imul(seed, 1664525) + 1013904223) >>> 0;
    const noise = seed / 0x80000000 - 1;
    data[i] = CLICK_LEVEL * noise * Math.exp((-5 * i) / length);
  }
  return buffer;
}

/** Schedules one take's clicks and says when each sounds, on the audio clock. */
export function playClicks(deps: CalibrationDeps, count = CALIBRATION_CLICKS): number[] {
  const buffer = clickBuffer(deps.ctx);
  const start = deps.ctx.currentTime + Math.max(LEAD, deps.startLead?.() ?? 0);
  const times: number[] = [];
  for (let i = 0; i < count; i++) {
    const at = start + i * CLICK_INTERVAL;
    const source = deps.ctx.createBufferSource();
    source.buffer = buffer;
    source.connect(deps.master);
    source.start(at);
    times.push(at);
  }
  return times;
}

/**
 * Runs `takes` takes while `heard` collects what the microphone hears, and summarises those
 * whose clicks were heard; null when none was.
 */
export async function calibrate(
  deps: CalibrationDeps,
  heard: { take(): RawOnset[] },
  takes = CALIBRATION_TAKES,
): Promise<RoundTrip | null> {
  const found: number[] = [];
  for (let take = 0; take < takes; take++) {
    heard.take();
    const times = playClicks(deps);
    const last = times[times.length - 1]!;
    await deps.wait((last - deps.ctx.currentTime + MAX_ROUND_TRIP + 0.2) * 1000);
    const trip = takeRoundTrip(roundTripsOf(times, heard.take()), times.length);
    if (trip !== null) found.push(trip);
  }
  return summariseTakes(found);
}
