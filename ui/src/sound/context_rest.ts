// Putting the audio context to rest while nothing needs it. A running context keeps the web
// view's audio output thread busy even when it plays silence (in WebKitGTK about 30 ms of CPU
// per second, most of what a resting window costs), so the engine suspends it once nothing has
// needed it for a short grace period, and resumes it at the first input or sound.
//
// The scene clock must not notice. It is the context's time plus an offset; while the context
// rests, the clock goes on with the wall clock handed in, and waking folds the rested span into
// the offset. Waking folds at the moment of the request: until the context really runs, its
// time stands still and so does the scene clock, a few ms at most, so a start made meanwhile is
// placed relative to where the context will resume and sounds whole. Nothing is handed to the
// context while it rests, so the offset is constant whenever sound exists.
// Pure: the context's time and the wall clock (ms) are handed in.

import type { OutputReading } from './heard_clock.ts';

/** How long nothing must need the context before it is put to rest. */
export const REST_GRACE_MS = 2000;

export interface ContextRest {
  /** Scene time minus context time while the context is awake. */
  offset: number;
  /** Wall-clock ms at which the context was put to rest; null while it is awake. */
  restingSinceMs: number | null;
  /** Wall-clock ms since which nothing has needed the context; null while something does. */
  quietSinceMs: number | null;
}

/** What may need the context at a moment. */
export interface ContextNeeds {
  /** A schedule is registered and the scene is not paused: beats are still to be handed out. */
  scheduled: boolean;
  /** Scene time until which sources already handed out may sound. */
  ringsUntil: number;
  /** The scene clock now. */
  sceneTime: number;
  /** The stage is drawing: a drag, a glide, something that may start a sound at any moment. */
  busy: boolean;
  /** The context runs; one the platform holds stopped is not ours to put to rest. */
  running: boolean;
}

export function awakeRest(): ContextRest {
  return { offset: 0, restingSinceMs: null, quietSinceMs: null };
}

export function isResting(rest: ContextRest): boolean {
  return rest.restingSinceMs !== null;
}

function span(fromMs: number, toMs: number): number {
  const ms = toMs - fromMs;
  return Number.isFinite(ms) && ms > 0 ? ms / 1000 : 0;
}

/** The scene clock: the context's time plus the offset, plus the time rested so far. */
export function sceneTime(rest: ContextRest, contextTime: number, nowMs: number): number {
  const rested = rest.restingSinceMs === null ? 0 : span(rest.restingSinceMs, nowMs);
  return contextTime + rest.offset + rested;
}

/** Where a scene time falls on the context's clock (while awake, when sound is placed). */
export function toContextTime(rest: ContextRest, time: number): number {
  return time - rest.offset;
}

/** True while something needs the context running. */
export function contextNeeded(needs: ContextNeeds): boolean {
  return !needs.running || needs.scheduled || needs.busy || needs.sceneTime < needs.ringsUntil;
}

/** Notes whether the context is needed at `nowMs`: the grace period runs from the last need. */
export function noteNeed(rest: ContextRest, needed: boolean, nowMs: number): ContextRest {
  if (needed) return rest.quietSinceMs === null ? rest : { ...rest, quietSinceMs: null };
  if (rest.quietSinceMs !== null || !Number.isFinite(nowMs)) return rest;
  return { ...rest, quietSinceMs: nowMs };
}

/** True when the context is awake and nothing has needed it for the grace period. */
export function shouldRest(rest: ContextRest, nowMs: number, graceMs = REST_GRACE_MS): boolean {
  if (isResting(rest) || rest.quietSinceMs === null) return false;
  return nowMs - rest.quietSinceMs >= graceMs;
}

/** The context goes to rest at `nowMs`; the scene clock goes on with the wall clock. */
export function putToRest(rest: ContextRest, nowMs: number): ContextRest {
  if (isResting(rest) || !Number.isFinite(nowMs)) return rest;
  return { ...rest, restingSinceMs: nowMs, quietSinceMs: null };
}

/** The context wakes at `nowMs`: the rested span joins the offset, so the clock runs on unbroken. */
export function wakeUp(rest: ContextRest, nowMs: number): ContextRest {
  if (rest.restingSinceMs === null) return rest;
  return {
    offset: rest.offset + span(rest.restingSinceMs, nowMs),
    restingSinceMs: null,
    quietSinceMs: null,
  };
}

/** An output reading moved from the context's clock onto the scene clock (`shift` = scene − context). */
export function onSceneClock(reading: OutputReading, shift: number): OutputReading {
  if (!Number.isFinite(shift) || shift === 0) return reading;
  const stamp = reading.stamp;
  const position = stamp?.contextTime;
  return {
    ...reading,
    contextTime: reading.contextTime + shift,
    stamp: stamp && typeof position === 'number' ? { ...stamp, contextTime: position + shift } : stamp,
  };
}
