// The practice tools' state during a run of the scene: the trainer's session, the gap's seed,
// the session timer, the count-in and the end of a timed session. Held by the stage; the rules
// that move it are in practice_run.

import type { CountInClick } from '../../music/practice/count_in.ts';
import { IDLE_TIMER, type SessionTimer } from '../../music/practice/session_timer.ts';
import type { TrainerSession } from '../../music/practice/tempo_trainer.ts';
import type { PracticeSettings } from '../../store/practice_store.ts';
import type { Ball } from '../scene/ball.ts';
import type { ClickSchedule } from './planned_swing.ts';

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
  /** The bar line at which the session ends, once its length has run out. */
  endAt: number | null;
}

/** A run's state before anything plays; `seed` draws the gap trainer's random share. */
export function createPracticeRun(seed: number): PracticeRun {
  return {
    trainer: null,
    seed,
    timer: IDLE_TIMER,
    countIn: null,
    holdUntil: -Infinity,
    endAt: null,
  };
}

/** The gap trainer's rules as they stand: its setting, the run's seed and the lead ball. */
export interface GapRules {
  readonly gap: PracticeSettings['gap'];
  readonly seed: number;
  readonly lead: Ball | null;
  readonly barLength: number;
}
