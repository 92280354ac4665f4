// What the keys do to one ball, through the same scene operations the pointer and the menu use,
// so the stored scene ends up exactly as if the same change had been made by hand.

import { snapToTempoMark } from '../../music/tempo_marks.ts';
import { stepTempo } from '../../music/tempo_steps.ts';
import { clampTone } from '../../sound/pitch_grid.ts';
import { ballPositionAt, type Ball } from '../scene/ball.ts';
import { toneIndexOf } from '../scene/ball_info.ts';
import { freeSpot } from './free_spot.ts';
import { MAX_BALLS } from '../scene/layout.ts';
import { createBall, editBall, saveScene } from '../scene/scene.ts';
import {
  rebuildGesture,
  removeBall,
  startSounding,
  stopSounding,
  syncFromGesture,
} from '../scene/sounding.ts';
import { beatsPerBar, sceneClock, type Stage } from '../scene/stage_state.ts';
import {
  barLengthOf,
  clampSubdivision,
  nextLevel,
  ruleAccents,
  SUBDIVISION_MAX,
} from '../../music/rhythm.ts';

/** Tempo by a step, as typing the new tempo into the ball's Scene card would. False when it stays. */
export function nudgeTempo(stage: Stage, ball: Ball, step: number): boolean {
  const index = stage.scene.indexOf(ball);
  const bpm = stepTempo(ball.bpm, step, stage.settings.musical);
  if (index < 0 || bpm === ball.bpm) return false;
  editBall(stage, index, { bpm });
  return true;
}

/** Tone by grid steps, then held there, as choosing it in the Scene card would. False at either end. */
export function stepTone(stage: Stage, ball: Ball, step: number): boolean {
  const index = stage.scene.indexOf(ball);
  const tone = toneIndexOf(ball, stage.layout);
  const next = clampTone(tone + step);
  if (index < 0 || next === tone) return false;
  editBall(stage, index, { note: next });
  return true;
}

/** Subdivision by a step, round from 8 to 1 and back, as choosing it in the Scene card would. */
export function stepSubdivision(stage: Stage, ball: Ball, step: number): void {
  const index = stage.scene.indexOf(ball);
  if (index < 0) return;
  const next = ((((ball.subdivision - 1 + step) % SUBDIVISION_MAX) + SUBDIVISION_MAX) % SUBDIVISION_MAX) + 1;
  editBall(stage, index, { subdivision: clampSubdivision(next) });
}

/** The place in its bar (0 first) of the beat a ball last played; a resting ball is on its first. */
export function beatInFocus(stage: Stage, ball: Ball): number {
  const bar = barLengthOf(ball.accents, beatsPerBar(stage));
  return ball.sounding && ball.lastBeatIndex >= 0 ? ball.lastBeatIndex % bar : 0;
}

/**
 * The next level for the beat in focus, as a click on its dot in the Scene card gives; a ball
 * on the bar rule gets the rule's bar spelled out first. Gives the beat's place in the bar.
 */
export function cycleAccent(stage: Stage, ball: Ball): number {
  const index = stage.scene.indexOf(ball);
  const beat = beatInFocus(stage, ball);
  if (index < 0) return beat;
  const accents = [...(ball.accents ?? ruleAccents(beatsPerBar(stage)))];
  accents[beat] = nextLevel(accents[beat]!);
  editBall(stage, index, { accents });
  return beat;
}

/** A resting ball starts at its tempo, snapped in musical mode as a release is; a swinging one stops. */
export function toggleSwing(stage: Stage, ball: Ball): void {
  if (ball.sounding) stopSwing(stage, ball);
  else {
    if (stage.settings.musical) ball.gesture.set_tempo(snapToTempoMark(ball.gesture.bpm));
    syncFromGesture(stage, ball);
    startSounding(stage, ball, 'release');
  }
  saveScene(stage);
}

/**
 * The core's gesture has no way to stop short of a downward pull, so the ball gets a fresh,
 * resting gesture at the same pivot, length, tempo and angle; it then glides home from where
 * it was drawn, as after a release.
 */
function stopSwing(stage: Stage, ball: Ball): void {
  const t = sceneClock(stage);
  const from = ballPositionAt(ball, t);
  stopSounding(stage, ball);
  rebuildGesture(stage, ball, ball.pivot.x, ball.thread);
  ball.gesture.set_tempo(ball.bpm);
  ball.gesture.set_angle(ball.homeAngle);
  syncFromGesture(stage, ball);
  ball.returning = true;
  ball.retFrom = from;
  ball.retStart = t;
}

/** As a release in the delete zone. */
export function deleteBall(stage: Stage, ball: Ball): void {
  removeBall(stage, ball);
  saveScene(stage);
}

/** A resting ball where a press would make one; none when the stage holds 12. */
export function addRestingBall(stage: Stage): Ball | null {
  if (stage.scene.length >= MAX_BALLS) return null;
  const spot = freeSpot(stage);
  const ball = createBall(stage, spot.x, spot.length);
  stage.scene.push(ball);
  saveScene(stage);
  return ball;
}
