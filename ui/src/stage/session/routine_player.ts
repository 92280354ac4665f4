// A routine at work on the stage: Play loads its first playable part, the frame loop hands each
// part over to the next on the lead ball's bar line (the new balls' beat 0 on that line, or the
// part's count-in starting there), Next and Previous step at once, and a routine that does not
// loop ends on its last part's closing bar line. Every rule takes the scene time as an argument;
// the stepping itself is pure (routine_steps).

import type { PartLength } from '../../store/routine_parts.ts';
import type { Ball } from '../scene/ball.ts';
import { leaveAt, letGoLeaving } from './leaving_balls.ts';
import { beatAtOrAfter, beatTime } from '../../music/practice/beat_plan.ts';
import { leadBall, leadBarLength } from './practice_run.ts';
import {
  barLinesBetween,
  leadBarBeats,
  routineMove,
  stepPart,
  tempoScale,
  type RoutinePlace,
  type StepPart,
} from '../../music/practice/routine_steps.ts';
import type { PlayPart, PlayRoutine } from './routine_run.ts';
import { playScheme } from './play_scheme.ts';
import { startMoment } from '../scene/sounding.ts';
import { beatsPerBar, type Stage } from '../scene/stage_state.ts';
import { planOf, type SessionStage } from './session_state.ts';

/** The next part is set up this long before the bar line it starts on: beyond the engine's
 *  usual look-ahead, so none of the old part's strikes on that line has been handed out. */
const HAND_OVER = 0.2;
/** A routine's closing strike is heard before the pause fades what sounds. */
const LAST_STRIKE_HEARD = 0.05;

/** A part can be played when its scheme is stored and has a ball to swing. */
export function playable(part: PlayPart): boolean {
  return part.scheme !== null && part.scheme.balls.length > 0;
}

function stepParts(routine: PlayRoutine): StepPart[] {
  return routine.parts.map((part) => ({ length: part.length, missing: !playable(part) }));
}

/** How long before a bar line the hand-over happens; later where the output renders further ahead. */
export function handOverLead(stage: Stage): number {
  const asked = stage.engine.startLead?.() ?? 0;
  return Number.isFinite(asked) ? Math.max(HAND_OVER, asked + HAND_OVER / 2) : HAND_OVER;
}

/** The lead ball's bar lines from `from` to `to`, its own bar and (under a trainer) its plan. */
export function leadBarLines(stage: SessionStage, lead: Ball, from: number, to: number): number[] {
  const plan = planOf(stage, lead);
  if (!plan) {
    const beat = lead.schedule?.beat_duration ?? 60 / lead.bpm;
    const ball = { sounding: true, seq: lead.seq, start: lead.start, bpm: 60 / beat, accents: lead.accents };
    return barLinesBetween(ball, leadBarBeats(ball, beatsPerBar(stage)), from, to);
  }
  // Under a plan a bar line is every bar-th beat, its time wherever the plan puts it.
  const bar = leadBarLength(stage, lead);
  const lines: number[] = [];
  for (let k = Math.ceil(beatAtOrAfter(plan, from) / bar) * bar; lines.length < 10_000; k += bar) {
    const t = beatTime(plan, k);
    if (t > to + 1e-9) break;
    lines.push(t);
  }
  return lines;
}

/**
 * The lead's bar lines the part's length needs by `to`: from its start for a part in bars, from
 * its due time for a timed one, none for an open one. A part that plays long asks for no more
 * lines every frame than it can use.
 */
export function partBarLines(
  stage: SessionStage,
  lead: Ball,
  place: RoutinePlace,
  length: PartLength,
  to: number,
): number[] {
  if (length.kind === 'open') return [];
  const from = length.kind === 'bars' ? place.startedAt : place.startedAt + length.minutes * 60 - 1e-6;
  return leadBarLines(stage, lead, Math.max(from, place.startedAt), to);
}

/** Puts part `index` on the stage with its beat 0 (or its count-in) at `at`, at its tempo percent. */
function loadPart(stage: SessionStage, index: number, at: number): void {
  const run = stage.session.routine;
  const part = run?.routine.parts[index];
  if (!run || !part?.scheme) return;
  const scheme = {
    ...part.scheme,
    settings: part.scheme.settings ?? run.inUse.settings,
    practice: part.scheme.practice ?? run.inUse.practice,
  };
  playScheme(stage, scheme, part.name, { at, countIn: true, tempoScale: tempoScale(part.tempo) });
  const lead = leadBall(stage);
  run.place = { part: index, startedAt: lead ? lead.start : at };
  stage.session.ends.routine = null;
  run.changes += 1;
}

/** Starts the routine from its first playable part; false (and nothing plays) when it has none. */
export function playRoutine(stage: SessionStage, routine: PlayRoutine): boolean {
  letGoLeaving(stage);
  const first = stepPart(stepParts(routine), -1, 1, false);
  if (first === null) {
    stopRoutine(stage);
    return false;
  }
  const { musical, measure, accent } = stage.settings;
  const inUse = { settings: { musical, measure, accent }, practice: stage.session.practice };
  stage.session.routine = { routine, place: { part: first, startedAt: 0 }, changes: 0, inUse };
  stage.session.ends.routine = null;
  loadPart(stage, first, startMoment(stage));
  return true;
}

export function stopRoutine(stage: SessionStage): void {
  letGoLeaving(stage);
  stage.session.routine = null;
  stage.session.ends.routine = null;
}

/**
 * Next (1) or Previous (-1) at once: the part's balls stop and the other part starts as soon as
 * it can be heard. The part's name, or null where there is none that way (the routine plays on).
 */
export function stepRoutine(stage: SessionStage, direction: 1 | -1): string | null {
  const run = stage.session.routine;
  if (!run) return null;
  const to = stepPart(stepParts(run.routine), run.place.part, direction, run.routine.loop);
  if (to === null) return null;
  letGoLeaving(stage);
  for (const ball of stage.scene) if (ball.schedule) stage.engine.cancel(ball.schedule);
  loadPart(stage, to, startMoment(stage));
  return run.routine.parts[to]!.name;
}

/** Hands every sounding ball's strikes over at `line`: those before it sound, none on it. */
function closeAt(stage: SessionStage, line: number): void {
  for (const ball of stage.scene) {
    if (ball.schedule) stage.engine.closeAt?.(ball.schedule, line);
  }
  const c = stage.session.run.countIn;
  if (c) stage.engine.closeAt?.(c.schedule, line);
}

/**
 * Once a frame at scene time t: hands the part over when its closing bar line comes within the
 * hand-over lead. Returns true when the scene should pause now: a routine that does not loop has
 * played its last part, and the strike on its closing bar line was heard.
 */
export function routineFrame(stage: SessionStage, t: number): boolean {
  const run = stage.session.routine;
  const ends = stage.session.ends;
  if (!run || stage.paused) return false;
  if (ends.routine !== null) {
    if (t < ends.routine + LAST_STRIKE_HEARD) return false;
    stage.session.routine = null;
    ends.routine = null;
    return true;
  }
  const lead = leadBall(stage);
  if (!lead) return false;
  const ahead = t + handOverLead(stage);
  const part = run.routine.parts[run.place.part];
  const lines = part ? partBarLines(stage, lead, run.place, part.length, ahead) : [];
  const move = routineMove(stepParts(run.routine), run.routine.loop, run.place, ahead, lines);
  if (move.kind === 'end') ends.routine = move.at;
  if (move.kind === 'next') {
    closeAt(stage, move.place.startedAt);
    leaveAt(stage, move.place.startedAt);
    loadPart(stage, move.place.part, move.place.startedAt);
  }
  return false;
}

/** A resume moves the part's start with every schedule's, so its bars and minutes go on. */
export function shiftRoutine(stage: SessionStage, seconds: number): void {
  const run = stage.session.routine;
  if (!run) return;
  run.place = { ...run.place, startedAt: run.place.startedAt + seconds };
  if (stage.session.ends.routine !== null) stage.session.ends.routine += seconds;
}
