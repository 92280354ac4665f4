// The tempo trainer's arithmetic: every N bars of the lead ball (or every N seconds) the lead's
// tempo moves by a step towards a target, where it stays, and every swinging ball's tempo is
// scaled by the same factor, so their ratios hold. Each ball changes on a turning point of its
// own, the first at or after the lead's bar line, so no beat has a mixed length. Balls that
// strike together change together, on the first beat at or after that bar line that they share,
// so they keep striking together (two balls changing at different moments by the same factor
// would drift apart by a constant). Pure: lanes and sessions are values.

import { TEMPO_MAX, TEMPO_MIN } from '../../shared/ranges.ts';
import { beatAtOrAfter, beatLength, beatTime, retimed, SAME_TIME, type BeatPlan } from './beat_plan.ts';

export type TrainerUnit = 'bars' | 'seconds';

export interface TrainerRule {
  /** Beats per minute added to the lead's tempo at each step, -20..20. */
  step: number;
  /** Bars of the lead ball, or seconds, between steps. */
  every: number;
  unit: TrainerUnit;
  /** The lead's tempo where the steps stop, 1..300. */
  target: number;
}

/** One swinging ball as the trainer sees it: its beats, and the tempo and width it was set to. */
export interface Lane {
  plan: BeatPlan;
  /** The player's tempo for the ball (what the store keeps). */
  tempo: number;
  /** The signed swing width at that tempo. */
  amplitude: number;
}

export interface TrainerSession {
  rule: TrainerRule;
  /** The lead's bar length in beats. */
  barLength: number;
  /** Every tempo's present scale: 1 before the first step. */
  factor: number;
  steps: number;
  /** The bar line the next step is counted from: the trainer's start or the last step. */
  from: number;
  /** No step comes before the last one has reached every ball. */
  settled: number;
  /** The target is reached (or no step can move): no further steps. */
  done: boolean;
}

/** The double nearest pi/3, the width at tempo 300 (as the core's pendulum model has it). */
const FULL_TEMPO_ANGLE = 1.0471975511965979;
/** Beats of a ball looked at when asking whether two balls strike together, and candidates for
 *  a shared beat: enough for ratios with denominators well past any a player sets. */
const LOOK_BEATS = 256;

/** The swing width for a tempo, as the pendulum model maps them: magnitude only. */
export function angleFromTempo(tempo: number): number {
  const t = Math.min(TEMPO_MAX, Math.max(TEMPO_MIN, tempo));
  return Math.sqrt((t - TEMPO_MIN) / (TEMPO_MAX - TEMPO_MIN)) * FULL_TEMPO_ANGLE;
}

/** The lead's tempo one step on: towards the target by `step`, never past it; a step that leads
 *  away from the target moves nothing. */
export function steppedTempo(tempo: number, step: number, target: number): number {
  if (step > 0 && tempo < target) return Math.min(target, tempo + step);
  if (step < 0 && tempo > target) return Math.max(target, tempo + step);
  return tempo;
}

/** The widest scale that keeps every ball's tempo within 1..300, and the narrowest. */
function factorLimits(lanes: readonly Lane[]): [number, number] {
  let low = 0;
  let high = Infinity;
  for (const l of lanes) {
    low = Math.max(low, TEMPO_MIN / l.tempo);
    high = Math.min(high, TEMPO_MAX / l.tempo);
  }
  return [low, high];
}

/** A ball's width at a scaled tempo: its own width scaled as the model's widths scale. */
export function scaledAmplitude(lane: Lane, tempo: number): number {
  const at = angleFromTempo(lane.tempo);
  if (at > 0) return lane.amplitude * (angleFromTempo(tempo) / at);
  return (Math.sign(lane.amplitude) || 1) * angleFromTempo(tempo);
}

export function startTrainer(rule: TrainerRule, barLength: number, from: number): TrainerSession {
  return { rule, barLength, factor: 1, steps: 0, from, settled: from, done: false };
}

function firstBarLineAtOrAfter(session: TrainerSession, lead: BeatPlan, t: number): number {
  const k = beatAtOrAfter(lead, t);
  return Math.ceil(k / session.barLength) * session.barLength;
}

/** The lead's beat (a bar line) on which the next step is due. */
export function nextStepBeat(session: TrainerSession, lead: BeatPlan): number {
  const { rule, barLength } = session;
  let line =
    rule.unit === 'bars'
      ? firstBarLineAtOrAfter(session, lead, session.from) + Math.max(1, rule.every) * barLength
      : firstBarLineAtOrAfter(session, lead, session.from + Math.max(0, rule.every));
  if (beatTime(lead, line) < session.settled - SAME_TIME)
    line = firstBarLineAtOrAfter(session, lead, session.settled);
  return line;
}

/** Whether beat `beat` of a has a beat of b at the same moment. */
function sharedWith(a: BeatPlan, beat: number, b: BeatPlan): number | null {
  const t = beatTime(a, beat);
  const k = beatAtOrAfter(b, t);
  return Math.abs(beatTime(b, k) - t) <= SAME_TIME ? k : null;
}

function strikeTogether(a: BeatPlan, fromA: number, b: BeatPlan): boolean {
  for (let k = fromA; k < fromA + LOOK_BEATS; k++) if (sharedWith(a, k, b) !== null) return true;
  return false;
}

/**
 * The beat on which each lane changes for a bar line at `line`: its first beat at or after it,
 * or, for balls that strike together, the first beat at or after it that all of them share.
 */
export function changeBeats(lanes: readonly Lane[], line: number): number[] {
  const own = lanes.map((l) => beatAtOrAfter(l.plan, line));
  const group = lanes.map((_, i) => i);
  const root = (i: number): number => (group[i] === i ? i : (group[i] = root(group[i]!)));
  for (let i = 0; i < lanes.length; i++)
    for (let j = i + 1; j < lanes.length; j++)
      if (root(i) !== root(j) && strikeTogether(lanes[i]!.plan, own[i]!, lanes[j]!.plan))
        group[root(j)] = root(i);
  const result = [...own];
  const members = new Map<number, number[]>();
  lanes.forEach((_, i) => members.set(root(i), [...(members.get(root(i)) ?? []), i]));
  for (const m of members.values()) {
    if (m.length < 2) continue;
    // The slowest member's beats are the fewest candidates for a shared moment.
    const slow = m.reduce((a, b) =>
      beatLength(lanes[b]!.plan, own[b]!) > beatLength(lanes[a]!.plan, own[a]!) ? b : a,
    );
    for (let k = own[slow]!; k < own[slow]! + LOOK_BEATS; k++) {
      const at = m.map((i) => (i === slow ? k : sharedWith(lanes[slow]!.plan, k, lanes[i]!.plan)));
      if (at.every((b, n) => b !== null && b >= own[m[n]!]!)) {
        m.forEach((i, n) => (result[i] = at[n]!));
        break;
      }
    }
  }
  return result;
}

/** The scale one step on, or null when a step would move nothing. */
function nextFactor(session: TrainerSession, lanes: readonly Lane[]): number | null {
  const lead = lanes[0]!;
  const [low, high] = factorLimits(lanes);
  const tempo = steppedTempo(lead.tempo * session.factor, session.rule.step, session.rule.target);
  const factor = Math.min(high, Math.max(low, tempo / lead.tempo));
  return Math.abs(factor - session.factor) > 1e-12 ? factor : null;
}

export interface StepResult {
  session: TrainerSession;
  lanes: Lane[];
}

/** The next step applied to every lane; lanes[0] is the lead. */
export function applyStep(session: TrainerSession, lanes: readonly Lane[]): StepResult {
  const lead = lanes[0];
  if (!lead || session.done) return { session: { ...session, done: true }, lanes: [...lanes] };
  const lineBeat = nextStepBeat(session, lead.plan);
  const line = beatTime(lead.plan, lineBeat);
  const factor = nextFactor(session, lanes);
  if (factor === null) return { session: { ...session, done: true }, lanes: [...lanes] };
  const at = changeBeats(lanes, line);
  let settled = line;
  const next = lanes.map((l, i) => {
    const scaled = l.tempo * factor;
    settled = Math.max(settled, beatTime(l.plan, at[i]!));
    return { ...l, plan: retimed(l.plan, at[i]!, 60 / scaled, scaledAmplitude(l, scaled)) };
  });
  const stepped = { ...session, factor, steps: session.steps + 1, from: line, settled };
  // At the target (or a ball's tempo limit) it stays: the reading then shows no step to come.
  return { session: { ...stepped, done: nextFactor(stepped, lanes) === null }, lanes: next };
}

/** Applies every step whose bar line falls before `until`. */
export function advanceTrainer(session: TrainerSession, lanes: readonly Lane[], until: number): StepResult {
  let result: StepResult = { session, lanes: [...lanes] };
  while (!result.session.done && lanes.length > 0) {
    const lead = result.lanes[0]!;
    if (!(beatTime(lead.plan, nextStepBeat(result.session, lead.plan)) < until)) break;
    result = applyStep(result.session, result.lanes);
  }
  return result;
}

export interface TrainerReading {
  /** The lead's tempo at the moment. */
  tempo: number;
  /** Bars of the lead from the present one to the next change, or null when none is coming. */
  bars: number | null;
}

/**
 * What the trainer is at, at time t: steps are placed ahead of time, so the lead's tempo is read
 * from its plan at t, and the next change is the first one in the plan after t, else the step
 * the session has yet to place.
 */
export function trainerAt(session: TrainerSession, lead: BeatPlan, t: number): TrainerReading {
  const beat = Math.max(0, beatAtOrAfter(lead, t) - 1);
  const tempo = 60 / beatLength(lead, beat);
  const placed = lead.find((s) => s.beat > beat);
  const next = placed ? placed.beat : session.done ? null : nextStepBeat(session, lead);
  return { tempo, bars: next === null ? null : Math.max(1, Math.ceil((next - beat) / session.barLength)) };
}

/** Every time moved by a pause's span. */
export function shiftedSession(session: TrainerSession, seconds: number): TrainerSession {
  return { ...session, from: session.from + seconds, settled: session.settled + seconds };
}
