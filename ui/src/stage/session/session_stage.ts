// A stage with its practice session: the scene's stage, and the session record whose port the
// scene's own operations call when a ball starts or stops.

import { practiceOff, type PracticeSettings } from '../../store/practice_store.ts';
import { createStage, type StageInit } from '../scene/stage_state.ts';
import { afterStop, plannedSwing, practicePlanned, startCountIn } from './practice_run.ts';
import { createPracticeRun } from './practice_state.ts';
import type { PracticeSession, SessionStage } from './session_state.ts';

export function createSessionStage(
  init: StageInit,
  practice: PracticeSettings = practiceOff(),
): SessionStage {
  const stage = createStage(init);
  // The port's calls come only once the stage exists: none is made while it is being made.
  const session: PracticeSession = {
    practice,
    run: createPracticeRun(stage.newSeed()),
    plans: new Map(),
    routine: null,
    leaving: null,
    ends: { timer: null, routine: null },
    plannedSwing: (ball, tempo, start) =>
      practicePlanned(played) ? plannedSwing(played, ball, tempo, start) : null,
    countIn: (lead, tone, cause, first, beat) => startCountIn(played, lead, tone, cause, first, beat),
    stopped: (ball) => afterStop(played, ball),
    leavingBalls: () => played.session.leaving?.balls ?? [],
  };
  const played: SessionStage = Object.assign(stage, { session });
  return played;
}
