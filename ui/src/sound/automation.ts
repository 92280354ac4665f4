// AudioParam and source calls throw on non-finite values (and on negative times), and a throw
// inside the scheduler would silence every later pendulum of the beat. Every value reaching
// the audio graph passes through here: a non-finite one is dropped, a time before the clock's
// zero counts as the past, which the platform plays at once.

/** True when every argument is a finite number. */
export function finite(...values: number[]): boolean {
  for (const value of values) if (!Number.isFinite(value)) return false;
  return true;
}

const when = (time: number) => Math.max(0, time);

/** Set `value` at `time`. */
export function setAt(param: AudioParam, value: number, time: number): void {
  if (finite(value, time)) param.setValueAtTime(value, when(time));
}

/** A straight line from the previous event to `value` at `time`. */
export function linearTo(param: AudioParam, value: number, time: number): void {
  if (finite(value, time)) param.linearRampToValueAtTime(value, when(time));
}

/** An exponential fall or rise from the previous event to `value` (not 0) at `time`. */
export function exponentialTo(param: AudioParam, value: number, time: number): void {
  if (finite(value, time) && value !== 0) param.exponentialRampToValueAtTime(value, when(time));
}

/** Approach `value` from `time` with time constant `tau`. */
export function approach(param: AudioParam, value: number, time: number, tau: number): void {
  if (finite(value, time, tau) && tau > 0) param.setTargetAtTime(value, when(time), tau);
}

/** Start a one-shot source at `start` and give it its fixed stop time. */
export function playBetween(source: AudioScheduledSourceNode, start: number, stop: number): void {
  if (!finite(start, stop)) return;
  source.start(when(start));
  source.stop(when(Math.max(start, stop)));
}
