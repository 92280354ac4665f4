// A swinging ball's beats as a list of segments, each starting on a turning point: beat k falls
// at its segment's time plus (k - the segment's first beat) beat durations. A tempo change is a
// new segment from a beat on, so no beat has a mixed length, and times are computed from the
// index within a segment, never accumulated beat by beat, so they stay exact over long runs.
// The swing's width changes over the half swing after a segment's first beat, smoothly, so the
// picture never jumps. Pure: plans are values, times are arguments.

export interface Segment {
  /** Index of the segment's first beat, a turning point. */
  readonly beat: number;
  /** Time of that beat, seconds on the scene clock. */
  readonly time: number;
  /** Seconds per beat from that beat on. */
  readonly duration: number;
  /** Signed swing width (radians) reached by the end of the segment's first half swing; the
   *  sign is the side of beat 0, as the ball was pulled. */
  readonly amplitude: number;
}

/** Segments in beat order; never empty. The first starts on beat 0 until old ones are trimmed. */
export type BeatPlan = readonly Segment[];

/** Two beat times this close are one moment: far below a sample at any audio rate. */
export const SAME_TIME = 1e-6;

/** One tempo from beat 0 at `start`. */
export function beatPlan(start: number, duration: number, amplitude: number): BeatPlan {
  return [{ beat: 0, time: start, duration, amplitude }];
}

/** Index in the plan of the segment that beat `beat` belongs to. */
function segmentIndex(plan: BeatPlan, beat: number): number {
  let i = plan.length - 1;
  while (i > 0 && plan[i]!.beat > beat) i--;
  return i;
}

/** The segment that beat `beat` (and the half swing after it) belongs to. */
export function segmentOf(plan: BeatPlan, beat: number): Segment {
  return plan[segmentIndex(plan, beat)]!;
}

export function beatTime(plan: BeatPlan, beat: number): number {
  const s = segmentOf(plan, beat);
  return s.time + (beat - s.beat) * s.duration;
}

/** Seconds from beat `beat` to the next. */
export function beatLength(plan: BeatPlan, beat: number): number {
  return segmentOf(plan, beat).duration;
}

/** The last beat at or before t (within SAME_TIME), or -1 before beat 0. */
export function beatAtOrBefore(plan: BeatPlan, t: number): number {
  if (!(t >= plan[0]!.time - SAME_TIME)) return -1;
  let i = plan.length - 1;
  while (i > 0 && plan[i]!.time > t + SAME_TIME) i--;
  const s = plan[i]!;
  let k = s.beat + Math.max(0, Math.floor((t - s.time) / s.duration));
  // The division may land one off near a beat; the beat times themselves settle it.
  while (k > s.beat && beatTime(plan, k) > t + SAME_TIME) k--;
  while (beatTime(plan, k + 1) <= t + SAME_TIME) k++;
  return k;
}

/** The first beat at or after t (a beat within SAME_TIME of t counts). */
export function beatAtOrAfter(plan: BeatPlan, t: number): number {
  const k = beatAtOrBefore(plan, t);
  if (k < 0) return 0;
  return beatTime(plan, k) >= t - SAME_TIME ? k : k + 1;
}

/**
 * The plan with beats from `beat` on at a new duration and width. Segments from that beat on
 * are replaced; the new segment starts where the old plan put that beat, so every beat before
 * it keeps its time exactly.
 */
export function retimed(plan: BeatPlan, beat: number, duration: number, amplitude: number): BeatPlan {
  const from = Math.max(0, Math.round(beat));
  const kept = plan.filter((s) => s.beat < from);
  if (kept.length === 0) return [{ ...plan[0]!, duration, amplitude }];
  return [...kept, { beat: from, time: beatTime(plan, from), duration, amplitude }];
}

/** Every beat moved by `seconds` (a pause's span). */
export function shifted(plan: BeatPlan, seconds: number): BeatPlan {
  return plan.map((s) => ({ ...s, time: s.time + seconds }));
}

/** The plan without segments wholly before beat `beat`; the one before a change is kept, for the
 *  width it changes from. */
export function trimmed(plan: BeatPlan, beat: number): BeatPlan {
  const i = Math.max(0, segmentIndex(plan, beat) - 1);
  return i === 0 ? plan : plan.slice(i);
}

/** 0 -> 0, 1 -> 1, with no slope at either end: the width eases in and out of its change. */
function ease(u: number): number {
  const x = Math.min(1, Math.max(0, u));
  return x * x * (3 - 2 * x);
}

/**
 * The swing's angle at t: at rest at the start width until beat 0, then from each turning point
 * a cosine half swing to the next, on the start side at even beats. Over the half swing after a
 * segment's first beat the width eases from the previous segment's to its own.
 */
export function angleAt(plan: BeatPlan, t: number): number {
  const first = plan[0]!;
  if (!(t > first.time)) return first.amplitude;
  const k = beatAtOrBefore(plan, t);
  const i = segmentIndex(plan, k);
  const s = plan[i]!;
  const phase = (Math.max(0, t - beatTime(plan, k)) * Math.PI) / s.duration;
  let width = s.amplitude;
  if (k === s.beat && i > 0) {
    const from = plan[i - 1]!.amplitude;
    width = from + (s.amplitude - from) * ease(phase / Math.PI);
  }
  return (k % 2 === 0 ? 1 : -1) * width * Math.cos(Math.min(phase, Math.PI));
}
