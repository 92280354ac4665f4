// Letting the audio output rest while nothing needs it. A running context keeps the web view's
// output busy even while it plays silence: in WebKitGTK, whose limiter worklet makes its own
// rendering thread, that is most of what a resting window costs. So once nothing has sounded,
// been scheduled or been touched for a while, the context is suspended, and the first input
// (a hover is enough) wakes it.
//
// A woken output cannot be trusted at once. WebKitGTK's runs for about 0.4 s, then stalls for
// about a second and catches up in a burst; a beat placed in that span comes late, cut or not
// at all. So until the output has settled, a start's beat 0 waits for it, and the swing's
// start waits with it (the engine's start lead), so picture and sound still agree. A player
// reaching for a ball usually wakes it well before the release; only a start straight after a
// long quiet waits at all.
// Pure: the wall clock (ms) is handed in.

/** Quiet before the output rests: no sound, no schedule, no input. */
export const REST_AFTER_MS = 30_000;
/** After a wake, sound is placed no earlier than this. */
export const WAKE_SETTLE_MS = 2500;

export interface OutputRest {
  resting: boolean;
  /** When something last needed the output: a sound, a schedule, an input. */
  neededAtMs: number;
  /** When it last woke; -Infinity before any rest. */
  wokeAtMs: number;
}

export function awakeOutput(nowMs: number): OutputRest {
  return { resting: false, neededAtMs: finite(nowMs), wokeAtMs: Number.NEGATIVE_INFINITY };
}

function finite(ms: number): number {
  return Number.isFinite(ms) ? ms : 0;
}

/** Something needs the output now: the quiet starts over. */
export function noteNeed(rest: OutputRest, nowMs: number): OutputRest {
  if (!Number.isFinite(nowMs) || nowMs <= rest.neededAtMs) return rest;
  return { ...rest, neededAtMs: nowMs };
}

/** True once an awake output has been unneeded for `afterMs`. */
export function shouldRest(rest: OutputRest, nowMs: number, afterMs = REST_AFTER_MS): boolean {
  return !rest.resting && nowMs - rest.neededAtMs >= afterMs;
}

export function putToRest(rest: OutputRest): OutputRest {
  return rest.resting ? rest : { ...rest, resting: true };
}

/** The output wakes at `nowMs`; the quiet starts over. */
export function wake(rest: OutputRest, nowMs: number): OutputRest {
  const at = finite(nowMs);
  if (!rest.resting) return noteNeed(rest, at);
  return { resting: false, neededAtMs: at, wokeAtMs: at };
}

/** True from a wake until the output has settled. */
export function settling(rest: OutputRest, nowMs: number): boolean {
  return rest.resting || nowMs - rest.wokeAtMs < WAKE_SETTLE_MS;
}

/** Seconds from now until sound placed on the output is safe: the whole settle while resting. */
export function settleWait(rest: OutputRest, nowMs: number): number {
  if (rest.resting) return WAKE_SETTLE_MS / 1000;
  const left = WAKE_SETTLE_MS - (nowMs - rest.wokeAtMs);
  return Number.isFinite(left) && left > 0 ? Math.min(left, WAKE_SETTLE_MS) / 1000 : 0;
}
