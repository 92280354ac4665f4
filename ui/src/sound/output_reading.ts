// The one place the audio context's output timing is read: its clock, its reported latencies
// and its output timestamp, as the heard clock takes them. Any of them may be missing or throw.

import type { OutputReading } from './heard_clock.ts';

type TimedContext = Pick<AudioContext, 'currentTime'> &
  Partial<Pick<AudioContext, 'baseLatency' | 'outputLatency' | 'getOutputTimestamp'>>;

/** `readMs`: the frame clock now, so a frame drawn late can take the reading back to its own time. */
export function readOutput(ctx: TimedContext, readMs?: number): OutputReading {
  let stamp: OutputReading['stamp'] = null;
  try {
    stamp = typeof ctx.getOutputTimestamp === 'function' ? ctx.getOutputTimestamp() : null;
  } catch {
    stamp = null;
  }
  return {
    contextTime: ctx.currentTime,
    baseLatency: ctx.baseLatency,
    outputLatency: ctx.outputLatency,
    stamp,
    readMs,
  };
}
