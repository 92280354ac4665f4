// A routine's part after it handed over to the next. The hand-over comes a little before the bar
// line, so the next part's beat 0 is placed in time; the old part's strikes before that line still
// sound after it. Its balls swing on in the picture until the line is heard, so every one of those
// strikes is seen as a turn, and the next part's balls show from the line. Then they are let go.

import type { Ball } from '../scene/ball.ts';
import { gapRules } from './practice_run.ts';
import { removeBall } from '../scene/sounding.ts';
import type { SessionStage } from './session_state.ts';

/** Takes the scene's balls off the stage to swing on until `until`, sounding nothing more: their
 *  strikes from then on have already been called off. */
export function leaveAt(stage: SessionStage, until: number): void {
  letGoLeaving(stage);
  stage.session.leaving = { balls: [...stage.scene], until, gapRules: gapRules(stage) };
  stage.scene.length = 0;
}

/** Frees the leaving balls. Their schedules are already out of the engine: this undoes nothing. */
export function letGoLeaving(stage: SessionStage): void {
  const leaving = stage.session.leaving;
  if (!leaving) return;
  stage.session.leaving = null;
  for (const ball of leaving.balls) removeBall(stage, ball);
}

/**
 * The leaving balls to draw at picture time `heardT`: none once the line is heard, and none on
 * a paused stage or once the routine has stopped, when nothing of the old part is to be seen.
 */
export function leavingAt(stage: SessionStage, heardT: number): readonly Ball[] {
  const leaving = stage.session.leaving;
  if (!leaving) return [];
  if (heardT < leaving.until && !stage.paused && stage.session.routine) return leaving.balls;
  letGoLeaving(stage);
  return [];
}
