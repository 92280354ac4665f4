// The main loop, once per display refresh: every ball's position, velocity and beat pulse at
// the scene clock, the counter and the read-out, and the frame drawn. Time comes in as an
// argument, so a test can drive one frame with a chosen elapsed time.

import { accentPulse, subdivisionGlow } from './accent_pulse.ts';
import { ballPositionAt, RETURN_SECONDS, type Ball } from '../scene/ball.ts';
import { toneIndexOf } from '../scene/ball_info.ts';
import type { BallView } from '../draw/ball_view.ts';
import { drawStage, type RendererState } from '../draw/draw_stage.ts';
import { liveHits, type HitMark } from '../draw/draw_hits.ts';
import { glintsSettled, sceneMoves } from './frame_demand.ts';
import { advancePicture, type PictureClock } from './picture_clock.ts';
import { leavingAt } from '../session/leaving_balls.ts';
import { beatsPerBar, sceneClock } from '../scene/stage_state.ts';
import { planOf, type SessionStage } from '../session/session_state.ts';
import { gapRules, pulseTiming, restingUnder, type GapRules } from '../session/practice_run.ts';
import { voiceName } from '../scene/sounding.ts';

export const MIN_DT = 0.001;
export const MAX_DT = 0.05;
export const INFO_INTERVAL_MS = 100;

export interface FrameViews {
  views: BallView[];
  someDragged: boolean;
  someArmed: boolean;
}

/** Ends finished return glides. */
export function endReturns(stage: SessionStage, t: number): void {
  for (const ball of stage.scene) {
    if (ball.returning && t - ball.retStart >= RETURN_SECONDS) ball.returning = false;
  }
}

/**
 * One view per ball at scene time t; swinging balls, their pulse and vibration at picture time
 * `heardT`. Updates the frame loop's own fields of each ball (last position, velocity, last
 * beat) and calls `vibrate` on each newly reached accented beat. Across a routine's change of
 * part, the last part's balls are drawn until its closing bar line is heard, and the next
 * part's from then on.
 */
export function buildBallViews(
  stage: SessionStage,
  t: number,
  dt: number,
  vibrate: (ms: number) => void,
  heardT = t,
): FrameViews {
  const views: BallView[] = [];
  let someDragged = false;
  let someArmed = false;
  const leaving = leavingAt(stage, heardT);
  // Leaving balls are drawn by their own part's rules, the stage's by the rules in use.
  const leavingRules = stage.session.leaving?.gapRules;
  for (const ball of leaving) views.push(ballView(stage, ball, t, dt, vibrate, heardT, leavingRules));
  const rules = gapRules(stage);
  for (const ball of stage.scene) {
    const view = ballView(stage, ball, t, dt, vibrate, heardT, rules);
    if (ball.dragging) {
      someDragged = true;
      if (ball.deleting) someArmed = true;
    }
    if (leaving.length === 0) views.push(view);
  }
  return { views, someDragged, someArmed };
}

function ballView(
  stage: SessionStage,
  ball: Ball,
  t: number,
  dt: number,
  vibrate: (ms: number) => void,
  heardT: number,
  rules: GapRules | undefined,
): BallView {
  const { layout, texts } = stage;
  const p = ballPositionAt(ball, ball.sounding ? heardT : t);
  ball.vx = (p.x - ball.lastX) / dt;
  ball.vy = (p.y - ball.lastY) / dt;
  ball.lastX = p.x;
  ball.lastY = p.y;
  const toneIndex = toneIndexOf(ball, layout);
  let pulse = 0;
  let accent = 0;
  let glow = 0;
  // Under a trainer's plan the beat in progress has its own length and start.
  const timing = ball.sounding ? pulseTiming(stage, ball, heardT) : null;
  if (timing) {
    const bar = beatsPerBar(stage);
    const b = accentPulse(heardT, timing.start, timing.duration, bar, stage.settings.accent, ball.accents);
    pulse = b.pulse;
    accent = b.accentStrength;
    glow = subdivisionGlow(heardT, timing.start, timing.duration, ball.subdivision, bar, ball.accents);
    if (b.beat >= 0 && b.beat !== ball.lastBeatIndex) {
      ball.lastBeatIndex = b.beat;
      if (b.vibrateMs > 0) vibrate(b.vibrateMs);
    }
  }
  return {
    x: p.x,
    y: p.y,
    radius: layout.ballRadius,
    pivotX: ball.pivot.x,
    pivotY: ball.pivot.y,
    thread: ball.thread,
    notation: ball.notation || stage.settings.showTempo,
    bpm: ball.gesture.bpm,
    pulse,
    accent,
    glow,
    subdivision: ball.sounding ? ball.subdivision : 1,
    amplitude: ball.homeAngle,
    deleting: ball.deleting,
    tear: ball.tear,
    material: ball.material,
    note: texts.note(toneIndex),
    materialName: voiceName(stage, ball),
    seq: ball.seq,
    vx: ball.vx,
    vy: ball.vy,
    toneIndex,
    showTones: ball.dragging || ball.notation,
    resting:
      ball.sounding && rules !== undefined && restingUnder(rules, ball.seq, planOf(stage, ball), heardT),
  };
}

export interface FrameLoop {
  lastFrameTime: number;
  lastInfoTime: number;
  renderer: RendererState;
  /** Absent, swinging balls are drawn at the scene clock. */
  picture?: PictureClock;
  /** Where the player was heard, marked on the arcs while they fade. */
  hits?: HitMark[];
}

export interface FrameTargets {
  ctx: CanvasRenderingContext2D;
  /** Counter and read-out; the read-out at most every 100 ms. */
  updateCount(n: number): void;
  /** The practice read-outs at scene time t, every frame. */
  practice?(t: number): void;
  updateInfo(): void;
  vibrate(ms: number): void;
}

/**
 * One display refresh. Without `draw` only the clock, the counter and the read-out move on (the
 * picture is known to be unchanged). Returns whether the drawn picture changes by itself, so the
 * caller knows whether the next refresh has anything to draw.
 */
export function frameTick(
  stage: SessionStage,
  loop: FrameLoop,
  targets: FrameTargets,
  nowMs: number,
  draw = true,
): boolean {
  const raw = (nowMs - loop.lastFrameTime) / 1000;
  const dt = Math.min(MAX_DT, Math.max(MIN_DT, Number.isFinite(raw) ? raw : MIN_DT));
  loop.lastFrameTime = nowMs;
  const t = sceneClock(stage);
  targets.updateCount(stage.scene.length);
  if (nowMs - loop.lastInfoTime >= INFO_INTERVAL_MS) {
    loop.lastInfoTime = nowMs;
    targets.updateInfo();
  }
  if (!draw) {
    loop.renderer.animTime += dt;
    return false;
  }
  endReturns(stage, t);
  targets.practice?.(t);
  // Through a count-in on resume the balls hold still where they froze.
  const heardT = Math.max(
    loop.picture ? advancePicture(stage, loop.picture, nowMs) : t,
    stage.session.run.holdUntil,
  );
  const frame = buildBallViews(stage, t, dt, targets.vibrate, heardT);
  // A ball held still on a pull is a player about to let go: the output stays awake for it.
  if (frame.someDragged) stage.engine.wakeOutput?.();
  drawStage(targets.ctx, loop.renderer, {
    layout: stage.layout,
    views: frame.views,
    someDragged: frame.someDragged,
    someArmed: frame.someArmed,
    dt,
    trashLabel: stage.texts.ui('trash'),
    focusedSeq: stage.focusedSeq,
    hits: loop.hits ? { marks: loop.hits, time: heardT } : undefined,
  });
  const fading =
    loop.hits !== undefined && (liveHits(loop.hits, heardT).length > 0 || !!loop.renderer.hitsShown);
  return sceneMoves(stage) || fading || !glintsSettled(loop.renderer.glintLevels, frame.views);
}
