// Every strike the stage plans, kept as the sound engine reads it: the log stands in front of
// the engine's port, hands the engine a stand-in for each schedule the stage registers and notes
// what each hand-out gives, with the ball it belongs to, its level and where it falls in the
// lead's bar. The gap trainer's rests come from the same hand-out (they never reach the engine),
// the count-in's clicks from their own schedule. What the engine calls off (a restart, a part
// handed over on a bar line, a pause) leaves the log the same way, and a pause's held strikes
// move on with the resume. So a take is judged against exactly what was played.

import { strikeKind } from '../core/strike_marks.ts';
import { COUNT_IN, type DueStrike } from '../music/timing/due_strike.ts';
import { LOOK_AHEAD } from '../sound/index.ts';
import type { BallSchedule, SoundPort } from './scene/services.ts';
import { PlannedSchedule } from './session/planned_swing.ts';
import { leadBall, leadBarLength, pulseTiming } from './session/practice_run.ts';
import type { SessionStage } from './session/session_state.ts';

export interface StrikeLog {
  /** The strikes due from `from` to `to` (audio-context seconds), in time order. */
  due(from: number, to: number): DueStrike[];
  /** Keeps every strike from `at` on, until `release` (a take is heard). */
  hold(at: number): void;
  release(): void;
}

/** Out of a take the log keeps this much: a take that starts now still finds the strikes the
 *  engine was handed ahead of it. */
const KEPT_IDLE = 2;
/** A take's strikes at most: an hour of twelve balls at 300 bpm in eighths is under 1.8 million;
 *  beyond this the oldest go, so a take left on for days cannot fill the memory. */
export const MAX_KEPT = 400_000;
/** A strike on the line where the engine called its schedule off belongs to what comes next. */
const ON_THE_LINE = 1e-6;
/** Beat times of two schedules for one moment differ by rounding far below this. */
const SAME_BEAT = 1e-6;

interface Entry {
  readonly schedule: BallSchedule;
  strike: DueStrike;
}

/** Whose strikes a schedule hands out: a ball's seq, the count-in, or nobody the stage knows. */
function ownerOf(stage: SessionStage, schedule: BallSchedule): number | null {
  const ball =
    stage.scene.find((b) => b.schedule === schedule) ??
    stage.session.leaving?.balls.find((b) => b.schedule === schedule);
  if (ball) return ball.seq;
  return stage.session.run.countIn?.schedule === schedule ? COUNT_IN : null;
}

/** The lead's beat in its bar that t falls in; -1 before its beat 0 or with no lead. */
export function barPosition(stage: SessionStage, t: number): number {
  const lead = leadBall(stage);
  const timing = lead ? pulseTiming(stage, lead, t) : null;
  if (!lead || !timing || !(timing.duration > 0)) return -1;
  const k = Math.floor((t - timing.start) / timing.duration + SAME_BEAT);
  return k < 0 ? -1 : k % leadBarLength(stage, lead);
}

/** Puts the log in front of `engine`'s port (the same object, its port calls replaced). */
export function logStrikes(engine: SoundPort, stage: () => SessionStage | null): StrikeLog {
  const stand = new Map<BallSchedule, BallSchedule>();
  let entries: Entry[] = [];
  let holdFrom: number | null = null;
  let pausedAt: number | null = null;

  const trim = () => {
    const from = holdFrom ?? engine.now() - KEPT_IDLE;
    if (entries.length > 0 && entries[0]!.strike.time < from - KEPT_IDLE)
      entries = entries.filter((e) => e.strike.time >= from - KEPT_IDLE);
    if (entries.length > MAX_KEPT) entries = entries.slice(entries.length - MAX_KEPT);
  };

  const note = (schedule: BallSchedule, beats: ArrayLike<number>, gap: boolean) => {
    const s = stage();
    if (!s || beats.length < 2) return;
    const ball = ownerOf(s, schedule);
    if (ball === null) return;
    const part = s.session.routine?.routine.parts[s.session.routine.place.part]?.name ?? null;
    for (let i = 0; i + 1 < beats.length; i += 2) {
      const time = beats[i]!;
      if (!Number.isFinite(time)) continue;
      entries.push({
        schedule,
        strike: {
          time,
          ball,
          level: strikeKind(beats[i + 1]!),
          position: barPosition(s, time),
          gap,
          part,
        },
      });
    }
    trim();
  };

  const standIn = (schedule: BallSchedule): BallSchedule => ({
    get beat_duration() {
      return schedule.beat_duration;
    },
    beats_until(horizon) {
      const out = schedule.beats_until(horizon);
      note(schedule, out, false);
      if (schedule instanceof PlannedSchedule) note(schedule, schedule.rested, true);
      return out;
    },
    shift: (seconds) => schedule.shift(seconds),
    set_rhythm: (subdivision, accents) => schedule.set_rhythm(subdivision, accents),
    free: () => schedule.free(),
  });

  /** Forgets the schedule's strikes after `time`, as the engine calls off its beats. */
  const withdraw = (schedule: BallSchedule, time: number) => {
    entries = entries.filter((e) => e.schedule !== schedule || e.strike.time <= time);
  };

  const port = {
    register: engine.register.bind(engine),
    unregister: engine.unregister.bind(engine),
    cancel: engine.cancel.bind(engine),
    closeAt: engine.closeAt?.bind(engine),
    setPaused: engine.setPaused.bind(engine),
  };
  engine.register = (schedule, tone) => {
    const inFront = standIn(schedule);
    stand.set(schedule, inFront);
    port.register(inFront, tone);
  };
  engine.unregister = (schedule) => {
    port.unregister(stand.get(schedule) ?? schedule);
    stand.delete(schedule);
    withdraw(schedule, engine.now() + LOOK_AHEAD);
  };
  engine.cancel = (schedule) => {
    port.cancel(stand.get(schedule) ?? schedule);
    withdraw(schedule, engine.now());
  };
  if (port.closeAt) {
    const closeAt = port.closeAt;
    engine.closeAt = (schedule, time) => {
      closeAt(stand.get(schedule) ?? schedule, time);
      stand.delete(schedule);
      withdraw(schedule, time - ON_THE_LINE);
    };
  }
  engine.setPaused = (flag, at) => {
    const moment = at ?? engine.now();
    if (flag && pausedAt === null) pausedAt = moment;
    else if (!flag && pausedAt !== null) {
      // The engine holds back every beat due from the pause on and places it again moved by the
      // paused span, as the stage moves every schedule.
      const from = pausedAt;
      const span = moment - from;
      if (Number.isFinite(span) && span !== 0)
        for (const e of entries)
          if (e.strike.time > from - ON_THE_LINE) e.strike = { ...e.strike, time: e.strike.time + span };
      pausedAt = null;
    }
    port.setPaused(flag, at);
  };

  return {
    due(from, to) {
      return entries
        .filter((e) => e.strike.time >= from && e.strike.time <= to)
        .map((e) => e.strike)
        .sort((a, b) => a.time - b.time);
    },
    hold(at) {
      holdFrom = at;
    },
    release() {
      holdFrom = null;
      trim();
    },
  };
}
