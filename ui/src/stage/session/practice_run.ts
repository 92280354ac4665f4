// The practice tools at work on the stage: which ball leads, how its bar is counted, the beat
// plans of the swinging balls under the tempo trainer and the gap trainer, the count-in's clicks
// and the session timer. The rules themselves are pure (music/practice); this module holds the
// run's state and applies them to the scene. The player's tempos are never changed: stopping the
// trainer or restarting goes back to them.

import { beatAtOrAfter, beatPlan, beatTime, type BeatPlan } from '../../music/practice/beat_plan.ts';
import { countInBarsNow, countInClicks, type CountInCause } from '../../music/practice/count_in.ts';
import { beatRests } from '../../music/practice/gap_rules.ts';
import { IDLE_TIMER, sessionOver, timerRunning, timerStopped } from '../../music/practice/session_timer.ts';
import {
  advanceTrainer,
  scaledAmplitude,
  shiftedSession,
  startTrainer,
  type Lane,
} from '../../music/practice/tempo_trainer.ts';
import { clampTempo } from '../../shared/ranges.ts';
import type { Ball } from '../scene/ball.ts';
import { ClickSchedule, PlannedSchedule, plannedMotion } from './planned_swing.ts';
import { leadBall as leadOf, leadBarBeats } from '../../music/practice/routine_steps.ts';
import { createPracticeRun, type GapRules } from './practice_state.ts';
import type { BallMotion, BallSchedule, SoundTone } from '../scene/services.ts';
import { beatsPerBar, type Stage } from '../scene/stage_state.ts';

/** The trainer places its steps this far ahead of the beats asked for: beyond any reach of the
 *  engine, so no beat is handed out on a tempo that is about to change. */
const PLAN_AHEAD = 2;
/** The first click of a count-in on resume comes this long after it, as a start's beat 0 does. */
const COUNT_IN_LEAD = 0.06;
/** The count-in's clicks leave the engine once this long after the last one. */
const CLICKS_LINGER = 0.5;
/** The session's last click is heard before the pause fades what sounds. */
const LAST_CLICK_HEARD = 0.05;

/** The tools that change beat times or leave beats out: balls then swing on a beat plan. */
export function practicePlanned(stage: Stage): boolean {
  const p = stage.settings.practice;
  return p.trainer.on || p.gap.on;
}

/** The stage's lead ball: the swinging ball with the lowest seq. */
export function leadBall(stage: Stage): Ball | null {
  return leadOf(stage.scene);
}

/** The lead's bar in beats: its own accent pattern's length, else the bar rule. */
export function leadBarLength(stage: Stage, lead: Ball | null = leadBall(stage)): number {
  return lead ? leadBarBeats(lead, beatsPerBar(stage)) : beatsPerBar(stage);
}

function planned(stage: Stage): (Ball & { plan: BeatPlan })[] {
  return stage.scene
    .filter((b): b is Ball & { plan: BeatPlan } => b.sounding && b.plan !== null)
    .sort((a, b) => a.seq - b.seq);
}

/** Places every trainer step due before `until` in every planned ball's plan. */
export function advancePractice(stage: Stage, until: number): void {
  const run = stage.practiceRun;
  if (!run.trainer || !stage.settings.practice.trainer.on) return;
  const balls = planned(stage);
  if (balls.length === 0) return;
  const lanes: Lane[] = balls.map((b) => ({ plan: b.plan, tempo: b.gesture.bpm, amplitude: b.homeAngle }));
  const result = advanceTrainer({ ...run.trainer, barLength: leadBarLength(stage) }, lanes, until);
  run.trainer = result.session;
  balls.forEach((b, i) => (b.plan = result.lanes[i]!.plan));
}

export type { GapRules };

export function gapRules(stage: Stage): GapRules {
  const lead = leadBall(stage);
  return {
    gap: stage.settings.practice.gap,
    seed: stage.practiceRun.seed,
    lead,
    barLength: leadBarLength(stage, lead),
  };
}

function rests(rules: GapRules, ball: Ball, beat: number, t: number): boolean {
  const { gap, lead } = rules;
  if (!gap.on || !lead?.plan) return false;
  const context = { rule: gap, seed: rules.seed, lead: lead.plan, barLength: rules.barLength };
  return beatRests(context, ball.seq, beat, t);
}

function restsFor(stage: Stage, ball: Ball): (beat: number, t: number) => boolean {
  // Read at every beat: the settings in use when the beat is handed out decide.
  return (beat, t) => rests(gapRules(stage), ball, beat, t);
}

/** Whether the ball's beat at t rests under `rules`: the picture dims it as the sound leaves it out. */
export function restingUnder(rules: GapRules, ball: Ball, t: number): boolean {
  if (!ball.plan || !rules.gap.on) return false;
  const k = beatAtOrAfter(ball.plan, t + 1e-9) - 1;
  return k >= 0 && rests(rules, ball, k, beatTime(ball.plan, k));
}

/** Whether the ball's beat at t rests under the gap trainer in use. */
export function restingAt(stage: Stage, ball: Ball, t: number): boolean {
  return restingUnder(gapRules(stage), ball, t);
}

export interface Swing {
  motion: BallMotion;
  schedule: BallSchedule;
}

/** A planned swing for a ball starting at `start`, at the trainer's present scale. */
export function plannedSwing(stage: Stage, ball: Ball, tempo: number, start: number): Swing {
  const run = stage.practiceRun;
  const rule = stage.settings.practice.trainer;
  if (rule.on && !run.trainer) run.trainer = startTrainer(rule, leadBarLength(stage), start);
  const scaled = clampTempo(tempo * (rule.on ? (run.trainer?.factor ?? 1) : 1));
  const lane: Lane = { plan: beatPlan(start, 60 / tempo, ball.homeAngle), tempo, amplitude: ball.homeAngle };
  ball.plan = beatPlan(start, 60 / scaled, scaledAmplitude(lane, scaled));
  const schedule = new PlannedSchedule(ball, {
    before: (horizon) => advancePractice(stage, horizon + PLAN_AHEAD),
    ruleBar: () => beatsPerBar(stage),
    rests: restsFor(stage, ball),
  });
  return { motion: plannedMotion(ball), schedule };
}

/** Seconds per beat of a ball on the core's plain schedule. */
function plainBeat(ball: Ball): number {
  return ball.schedule?.beat_duration ?? 60 / clampTempo(ball.gesture.bpm);
}

/** The lead's seconds per beat at t. */
export function leadBeat(lead: Ball, t: number): number {
  if (lead.plan) {
    const k = beatAtOrAfter(lead.plan, t);
    return beatTime(lead.plan, k + 1) - beatTime(lead.plan, k);
  }
  return plainBeat(lead);
}

function clickTone(tone: SoundTone): SoundTone {
  return { material: tone.material, fundamental: tone.fundamental, intervals: [] };
}

/**
 * Starts the count-in's clicks at `first` for the lead `lead` when the setting and the cause
 * call for one. Returns the seconds it takes (0 for none): the lead's beat 0 or next beat comes
 * that long after `first`, one beat after the last click.
 */
export function startCountIn(
  stage: Stage,
  lead: Ball,
  tone: SoundTone,
  cause: CountInCause,
  first: number,
  beat: number = leadBeat(lead, first),
): number {
  const others = stage.scene.some((b) => b !== lead && b.sounding);
  const bars = countInBarsNow(stage.settings.practice.countIn, cause, others);
  if (bars === 0) return 0;
  endCountIn(stage);
  const clicks = countInClicks(first, beat, bars, leadBarLength(stage, lead));
  const schedule = new ClickSchedule(clicks, beat);
  stage.practiceRun.countIn = { clicks, duration: beat, schedule };
  stage.engine.register(schedule, clickTone(tone));
  return clicks.length * beat;
}

export function endCountIn(stage: Stage): void {
  const c = stage.practiceRun.countIn;
  if (!c) return;
  stage.engine.unregister(c.schedule);
  stage.practiceRun.countIn = null;
}

/** Every ball stopped: the next swing starts the trainer and the gap's draw afresh. */
export function afterStop(stage: Stage): void {
  if (stage.scene.some((b) => b.sounding)) return;
  const run = stage.practiceRun;
  run.trainer = null;
  run.seed = stage.newSeed();
  run.endAt = null;
}

/** Settings changed: the run starts over at the player's tempos. */
export function resetPracticeRun(stage: Stage): void {
  endCountIn(stage);
  const timer = stage.practiceRun.timer;
  stage.practiceRun = { ...createPracticeRun(stage.newSeed()), timer };
}

/**
 * Once a frame, at scene time t: the count-in leaves when done, the timer counts sounded time,
 * and once the session's length has run out its end is set at the lead's next bar line.
 * Returns true when the scene should pause now, the session's last click heard.
 */
export function practiceFrame(stage: Stage, t: number): boolean {
  const run = stage.practiceRun;
  const c = run.countIn;
  if (c && t > c.clicks[c.clicks.length - 1]!.time + CLICKS_LINGER) endCountIn(stage);
  const sounding = !stage.paused && t >= run.holdUntil && stage.scene.some((b) => b.sounding);
  run.timer = sounding ? timerRunning(run.timer, t) : timerStopped(run.timer, t);
  const minutes = stage.settings.practice.timer.minutes;
  if (!sounding || minutes <= 0) return false;
  if (run.endAt === null && sessionOver(run.timer, minutes, t)) {
    const lead = leadBall(stage);
    run.endAt = lead ? nextBarLine(stage, lead, t) : t;
  }
  if (run.endAt !== null && t >= run.endAt + LAST_CLICK_HEARD) {
    run.endAt = null;
    run.timer = IDLE_TIMER;
    return true;
  }
  return false;
}

/** The lead's first bar line at or after t. */
export function nextBarLine(stage: Stage, lead: Ball, t: number): number {
  const bar = leadBarLength(stage, lead);
  if (lead.plan) {
    const k = beatAtOrAfter(lead.plan, t);
    return beatTime(lead.plan, Math.ceil(k / bar) * bar);
  }
  const d = plainBeat(lead);
  const k = Math.max(0, Math.ceil((t - lead.start) / d - 1e-9));
  return lead.start + Math.ceil(k / bar) * bar * d;
}

/** The beat timing the picture's pulse reads: beat k at start + k * duration near t. */
export function pulseTiming(ball: Ball, t: number): { start: number; duration: number } | null {
  if (ball.plan) {
    const k = Math.max(0, beatAtOrAfter(ball.plan, t) - 1);
    const duration = beatTime(ball.plan, k + 1) - beatTime(ball.plan, k);
    return { start: beatTime(ball.plan, k) - k * duration, duration };
  }
  return ball.schedule ? { start: ball.start, duration: ball.schedule.beat_duration } : null;
}

/** The time the lead ball's next beat falls at, at or after t. */
export function leadNextBeat(lead: Ball, t: number): number {
  if (lead.plan) return beatTime(lead.plan, beatAtOrAfter(lead.plan, t));
  const d = plainBeat(lead);
  if (t <= lead.start) return lead.start;
  return lead.start + Math.ceil((t - lead.start) / d - 1e-9) * d;
}

/**
 * On a resume at `now`: plays the count-in when set, and gives the moment the scene goes on from
 * so that the lead's next beat falls one beat after the last click (`now` without a count-in).
 * Until then the balls hold still where they froze.
 */
export function resumeMoment(stage: Stage, now: number, lead: Ball | null, tone: SoundTone | null): number {
  if (!lead || !tone) return now;
  const first = now + COUNT_IN_LEAD;
  const beat = leadBeat(lead, stage.pausedAt);
  const span = startCountIn(stage, lead, tone, 'resume', first, beat);
  if (span === 0) return now;
  const remaining = leadNextBeat(lead, stage.pausedAt) - stage.pausedAt;
  return Math.max(now, first + span - remaining);
}

/** A resume moves the run's times with every schedule's. */
export function shiftPracticeRun(stage: Stage, seconds: number, holdUntil: number): void {
  const run = stage.practiceRun;
  if (run.trainer) run.trainer = shiftedSession(run.trainer, seconds);
  if (run.endAt !== null) run.endAt += seconds;
  run.holdUntil = holdUntil;
}
