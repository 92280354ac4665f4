// The practice session running on the stage, in one record: the practice settings in use, the
// tools' run (trainer, gap's seed, count-in, timer), each planned ball's beat plan, the routine
// playing and the balls of its last part, and the moments the session is to end. The scene knows
// it only through its port (scene/session_port); the rules that move it are in this room.

import type { BeatPlan } from '../../music/practice/beat_plan.ts';
import type { PracticeSettings } from '../../store/practice_store.ts';
import type { Ball } from '../scene/ball.ts';
import type { SessionPort } from '../scene/session_port.ts';
import type { Stage } from '../scene/stage_state.ts';
import type { PlanHolder } from './planned_swing.ts';
import type { PracticeRun } from './practice_state.ts';
import type { LeavingBalls, RoutineRun } from './routine_run.ts';

/** Where the session stops by itself, each once it is known, in scene time. */
export interface SessionEnds {
  /** The lead's bar line a timed session ends on, once its length has run out. */
  timer: number | null;
  /** The closing bar line of the last part of a routine that does not loop. */
  routine: number | null;
}

export interface PracticeSession extends SessionPort {
  /** Count-in, tempo trainer, gap trainer and session length, as in use. */
  practice: PracticeSettings;
  /** The practice tools during this run: trainer, gap's seed, count-in, session timer. */
  run: PracticeRun;
  /** The beat plan of every ball swinging under the trainer or the gap; the trainer replaces a
   *  plan inside its holder as it steps, and the ball's schedule and motion read it there. */
  readonly plans: Map<Ball, PlanHolder>;
  /** The routine playing, if any. */
  routine: RoutineRun | null;
  /** The last part's balls, swinging on in the picture until the next part's bar line is heard. */
  leaving: LeavingBalls | null;
  ends: SessionEnds;
}

/** The stage with its practice session: what this room's rules work on. */
export interface SessionStage extends Stage {
  session: PracticeSession;
}

/** The ball's beat plan; null on the core's plain schedule. */
export function planOf(stage: SessionStage, ball: Ball): BeatPlan | null {
  return stage.session.plans.get(ball)?.plan ?? null;
}
