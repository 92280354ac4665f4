// Pause and resume of the whole scene. Pausing freezes the scene clock and silences the engine;
// resuming moves every time by the paused span, so swings and bars go on where they stopped.

import { WasmMotion } from '../../core/index.ts';
import { planOf, type SessionStage } from '../session/session_state.ts';
import { leadBall, resumeMoment, shiftPracticeRun } from '../session/practice_run.ts';
import { ballTone } from '../scene/sounding.ts';
import { shiftRoutine } from '../session/routine_player.ts';

export function pauseScene(stage: SessionStage): void {
  if (stage.paused) return;
  stage.pausedAt = stage.engine.now();
  stage.paused = true;
  for (const ball of stage.scene) ball.gesture.set_reposition(true);
  stage.engine.setPaused(true, stage.pausedAt);
  stage.chrome.showPaused(true);
  stage.persistence.storePaused(true);
}

export function resumeScene(stage: SessionStage): void {
  if (!stage.paused) return;
  const now = stage.engine.now();
  // With a count-in the scene goes on later, from where it froze, one beat after the last click.
  const lead = leadBall(stage);
  const from = resumeMoment(stage, now, lead, lead && ballTone(stage, lead));
  const d = from - stage.pausedAt;
  for (const ball of stage.scene) {
    ball.start += d;
    ball.retStart += d;
    ball.gesture.set_reposition(false);
    // A planned swing reads its plan, which its schedule's shift moves.
    if (ball.sounding && ball.motion && !planOf(stage, ball)) {
      ball.motion.free();
      ball.motion = new WasmMotion(ball.gesture.bpm, ball.start, ball.homeAngle);
    }
    ball.schedule?.shift(d);
  }
  shiftPracticeRun(stage, d, from);
  shiftRoutine(stage, d);
  stage.paused = false;
  // The engine moves the beats it took back by the same span as the schedules.
  stage.engine.setPaused(false, from);
  stage.chrome.showPaused(false);
  stage.persistence.storePaused(false);
}

export function togglePause(stage: SessionStage): void {
  if (stage.paused) resumeScene(stage);
  else pauseScene(stage);
}

/** Hiding pauses; showing resumes only a pause that hiding made. */
export function onVisibilityChange(stage: SessionStage, hidden: boolean): void {
  if (hidden) {
    if (!stage.paused) {
      stage.autoPaused = true;
      pauseScene(stage);
    }
    return;
  }
  try {
    Promise.resolve(stage.engine.resume()).catch(() => {});
  } catch {
    // The output stays stopped; the next press asks again.
  }
  if (stage.autoPaused) {
    stage.autoPaused = false;
    resumeScene(stage);
  }
}
