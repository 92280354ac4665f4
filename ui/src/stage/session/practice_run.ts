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
import { ClickSchedule, PlannedSchedule, plannedMotion, type PlanHolder } from './planned_swing.ts';
import { leadBall as leadOf, leadBarBeats } from '../../music/practice/routine_steps.ts';
import { createPracticeRun, type GapRules } from './practice_state.ts';
import type { SoundTone } from '../scene/services.ts';
import type { Swing } from '../scene/session_port.ts';
import { beatsPerBar } from '../scene/stage_state.ts';
import { planOf, type SessionStage } from './session_state.ts';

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
export function practicePlanned(stage: SessionStage): boolean {
  const p = stage.session.practice;
  return p.trainer.on || p.gap.on;
}

/** The stage's lead ball: the swinging ball with the lowest seq. */
export function leadBall(stage: SessionStage): Ball | null {
  return leadOf(stage.scene);
}

/** The lead's bar in beats: its own accent pattern's length, else the bar rule. */
export function leadBarLength(stage: SessionStage, lead: Ball | null = leadBall(stage)): number {
  return lead ? leadBarBeats(lead, beatsPerBar(stage)) : beatsPerBar(stage);
}

/** The sounding balls on a beat plan, lowest seq first, each with its plan and the plan's holder. */
function planned(stage: SessionStage): { ball: Ball; holder: PlanHolder; plan: BeatPlan }[] {
  const out: { ball: Ball; holder: PlanHolder; plan: BeatPlan }[] = [];
  for (const ball of stage.scene) {
    const holder = stage.session.plans.get(ball);
    if (ball.sounding && holder?.plan) out.push({ ball, holder, plan: holder.plan });
  }
  return out.sort((a, b) => a.ball.seq - b.ball.seq);
}

/** Places every trainer step due before `until` in every planned ball's plan. */
export function advancePractice(stage: SessionStage, until: number): void {
  const run = stage.session.run;
  if (!run.trainer || !stage.session.practice.trainer.on) return;
  const balls = planned(stage);
  if (balls.length === 0) return;
  const lanes: Lane[] = balls.map(({ ball, plan }) => ({
    plan,
    tempo: ball.gesture.bpm,
    amplitude: ball.homeAngle,
  }));
  const result = advanceTrainer({ ...run.trainer, barLength: leadBarLength(stage) }, lanes, until);
  run.trainer = result.session;
  balls.forEach(({ holder }, i) => (holder.plan = result.lanes[i]!.plan));
}

export type { GapRules };

export function gapRules(stage: SessionStage): GapRules {
  const lead = leadBall(stage);
  return {
    gap: stage.session.practice.gap,
    seed: stage.session.run.seed,
    lead: lead && (stage.session.plans.get(lead) ?? null),
    barLength: leadBarLength(stage, lead),
  };
}

function rests(rules: GapRules, seq: number, beat: number, t: number): boolean {
  const { gap, lead } = rules;
  if (!gap.on || !lead?.plan) return false;
  const context = { rule: gap, seed: rules.seed, lead: lead.plan, barLength: rules.barLength };
  return beatRests(context, seq, beat, t);
}

function restsFor(stage: SessionStage, ball: Ball): (beat: number, t: number) => boolean {
  // Read at every beat: the settings in use when the beat is handed out decide.
  return (beat, t) => rests(gapRules(stage), ball.seq, beat, t);
}

/** Whether the beat at t of ball `seq` on `plan` rests under `rules`: the picture dims it as the
 *  sound leaves it out. */
export function restingUnder(rules: GapRules, seq: number, plan: BeatPlan | null, t: number): boolean {
  if (!plan || !rules.gap.on) return false;
  const k = beatAtOrAfter(plan, t + 1e-9) - 1;
  return k >= 0 && rests(rules, seq, k, beatTime(plan, k));
}

/** Whether the ball's beat at t rests under the gap trainer in use. */
export function restingAt(stage: SessionStage, ball: Ball, t: number): boolean {
  return restingUnder(gapRules(stage), ball.seq, planOf(stage, ball), t);
}

/** A planned swing for a ball starting at `start`, at the trainer's present scale. */
export function plannedSwing(stage: SessionStage, ball: Ball, tempo: number, start: number): Swing {
  const run = stage.session.run;
  const rule = stage.session.practice.trainer;
  if (rule.on && !run.trainer) run.trainer = startTrainer(rule, leadBarLength(stage), start);
  const scaled = clampTempo(tempo * (rule.on ? (run.trainer?.factor ?? 1) : 1));
  const lane: Lane = { plan: beatPlan(start, 60 / tempo, ball.homeAngle), tempo, amplitude: ball.homeAngle };
  const holder: PlanHolder = { plan: beatPlan(start, 60 / scaled, scaledAmplitude(lane, scaled)) };
  stage.session.plans.set(ball, holder);
  const schedule = new PlannedSchedule(holder, {
    before: (horizon) => advancePractice(stage, horizon + PLAN_AHEAD),
    ruleBar: () => beatsPerBar(stage),
    rests: restsFor(stage, ball),
  });
  return { motion: plannedMotion(holder), schedule };
}

/** Seconds per beat of a ball on the core's plain schedule. */
function plainBeat(ball: Ball): number {
  return ball.schedule?.beat_duration ?? 60 / clampTempo(ball.gesture.bpm);
}

/** The lead's seconds per beat at t. */
export function leadBeat(stage: SessionStage, lead: Ball, t: number): number {
  const plan = planOf(stage, lead);
  if (plan) {
    const k = beatAtOrAfter(plan, t);
    return beatTime(plan, k + 1) - beatTime(plan, k);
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
  stage: SessionStage,
  lead: Ball,
  tone: SoundTone,
  cause: CountInCause,
  first: number,
  beat: number = leadBeat(stage, lead, first),
): number {
  const others = stage.scene.some((b) => b !== lead && b.sounding);
  const bars = countInBarsNow(stage.session.practice.countIn, cause, others);
  if (bars === 0) return 0;
  endCountIn(stage);
  const clicks = countInClicks(first, beat, bars, leadBarLength(stage, lead));
  const schedule = new ClickSchedule(clicks, beat);
  stage.session.run.countIn = { clicks, duration: beat, schedule };
  stage.engine.register(schedule, clickTone(tone));
  return clicks.length * beat;
}

export function endCountIn(stage: SessionStage): void {
  const c = stage.session.run.countIn;
  if (!c) return;
  stage.engine.unregister(c.schedule);
  stage.session.run.countIn = null;
}

/** A ball stopped: its plan goes, and once every ball has stopped the next swing starts the
 *  trainer and the gap's draw afresh. */
export function afterStop(stage: SessionStage, ball: Ball): void {
  stage.session.plans.delete(ball);
  if (stage.scene.some((b) => b.sounding)) return;
  const run = stage.session.run;
  run.trainer = null;
  run.seed = stage.newSeed();
  stage.session.ends.timer = null;
}

/** Settings changed: the run starts over at the player's tempos. */
export function resetPracticeRun(stage: SessionStage): void {
  endCountIn(stage);
  const timer = stage.session.run.timer;
  stage.session.run = { ...createPracticeRun(stage.newSeed()), timer };
  stage.session.ends.timer = null;
}

/**
 * Once a frame, at scene time t: the count-in leaves when done, the timer counts sounded time,
 * and once the session's length has run out its end is set at the lead's next bar line.
 * Returns true when the scene should pause now, the session's last click heard.
 */
export function practiceFrame(stage: SessionStage, t: number): boolean {
  const run = stage.session.run;
  const ends = stage.session.ends;
  const c = run.countIn;
  if (c && t > c.clicks[c.clicks.length - 1]!.time + CLICKS_LINGER) endCountIn(stage);
  const sounding = !stage.paused && t >= run.holdUntil && stage.scene.some((b) => b.sounding);
  run.timer = sounding ? timerRunning(run.timer, t) : timerStopped(run.timer, t);
  const minutes = stage.session.practice.timer.minutes;
  if (!sounding || minutes <= 0) return false;
  if (ends.timer === null && sessionOver(run.timer, minutes, t)) {
    const lead = leadBall(stage);
    ends.timer = lead ? nextBarLine(stage, lead, t) : t;
  }
  if (ends.timer !== null && t >= ends.timer + LAST_CLICK_HEARD) {
    ends.timer = null;
    run.timer = IDLE_TIMER;
    return true;
  }
  return false;
}

/** The lead's first bar line at or after t. */
export function nextBarLine(stage: SessionStage, lead: Ball, t: number): number {
  const bar = leadBarLength(stage, lead);
  const plan = planOf(stage, lead);
  if (plan) {
    const k = beatAtOrAfter(plan, t);
    return beatTime(plan, Math.ceil(k / bar) * bar);
  }
  const d = plainBeat(lead);
  const k = Math.max(0, Math.ceil((t - lead.start) / d - 1e-9));
  return lead.start + Math.ceil(k / bar) * bar * d;
}

/** The beat timing the picture's pulse reads: beat k at start + k * duration near t. */
export function pulseTiming(
  stage: SessionStage,
  ball: Ball,
  t: number,
): { start: number; duration: number } | null {
  const plan = planOf(stage, ball);
  if (plan) {
    const k = Math.max(0, beatAtOrAfter(plan, t) - 1);
    const duration = beatTime(plan, k + 1) - beatTime(plan, k);
    return { start: beatTime(plan, k) - k * duration, duration };
  }
  return ball.schedule ? { start: ball.start, duration: ball.schedule.beat_duration } : null;
}

/** The time the lead ball's next beat falls at, at or after t. */
export function leadNextBeat(stage: SessionStage, lead: Ball, t: number): number {
  const plan = planOf(stage, lead);
  if (plan) return beatTime(plan, beatAtOrAfter(plan, t));
  const d = plainBeat(lead);
  if (t <= lead.start) return lead.start;
  return lead.start + Math.ceil((t - lead.start) / d - 1e-9) * d;
}

/**
 * On a resume at `now`: plays the count-in when set, and gives the moment the scene goes on from
 * so that the lead's next beat falls one beat after the last click (`now` without a count-in).
 * Until then the balls hold still where they froze.
 */
export function resumeMoment(
  stage: SessionStage,
  now: number,
  lead: Ball | null,
  tone: SoundTone | null,
): number {
  if (!lead || !tone) return now;
  const first = now + COUNT_IN_LEAD;
  const beat = leadBeat(stage, lead, stage.pausedAt);
  const span = startCountIn(stage, lead, tone, 'resume', first, beat);
  if (span === 0) return now;
  const remaining = leadNextBeat(stage, lead, stage.pausedAt) - stage.pausedAt;
  return Math.max(now, first + span - remaining);
}

/** A resume moves the run's times with every schedule's. */
export function shiftPracticeRun(stage: SessionStage, seconds: number, holdUntil: number): void {
  const run = stage.session.run;
  const ends = stage.session.ends;
  if (run.trainer) run.trainer = shiftedSession(run.trainer, seconds);
  if (ends.timer !== null) ends.timer += seconds;
  run.holdUntil = holdUntil;
}
