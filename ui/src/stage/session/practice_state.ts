// The practice tools' state during a run of the scene: the trainer's session, the gap's seed,
// the session timer and the count-in. Held by the practice session; the rules that move it are in
// practice_run.

import type { CountInClick } from '../../music/practice/count_in.ts';
import { IDLE_TIMER, type SessionTimer } from '../../music/practice/session_timer.ts';
import type { TrainerSession } from '../../music/practice/tempo_trainer.ts';
import type { PracticeSettings } from '../../store/practice_store.ts';
import type { ClickSchedule, PlanHolder } from './planned_swing.ts';

export interface CountIn {
  clicks: CountInClick[];
  duration: number;
  schedule: ClickSchedule;
}

export interface PracticeRun {
  trainer: TrainerSession | null;
  /** The gap trainer's random share is drawn from this; a new one for each run. */
  seed: number;
  timer: SessionTimer;
  countIn: CountIn | null;
  /** Until this scene time the balls hold still (a count-in on resume). */
  holdUntil: number;
}

/** A run's state before anything plays; `seed` draws the gap trainer's random share. */
export function createPracticeRun(seed: number): PracticeRun {
  return {
    trainer: null,
    seed,
    timer: IDLE_TIMER,
    countIn: null,
    holdUntil: -Infinity,
  };
}

/** The gap trainer's rules as they stand: its setting, the run's seed and the lead ball's plan. */
export interface GapRules {
  readonly gap: PracticeSettings['gap'];
  readonly seed: number;
  /** Where the lead keeps its plan (none off a plan): read when a beat is judged. */
  readonly lead: PlanHolder | null;
  readonly barLength: number;
}
