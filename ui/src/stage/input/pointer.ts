// Direct manipulation: a press on empty space creates a ball, a press on a ball takes hold of
// it, moves pull it, and the release starts, returns or deletes it, as the ball's gesture
// decides. Several pointers can each hold a different ball at once.

import { GestureEvent } from '../../core/index.ts';
import { snapToTempoMark } from '../../music/tempo_marks.ts';
import { ballPositionAt, type Ball } from '../scene/ball.ts';
import { MAX_BALLS, type Point } from '../scene/layout.ts';
import { createBall, saveScene } from '../scene/scene.ts';
import { removeBall, startSounding, stopSounding, syncFromGesture } from '../scene/sounding.ts';
import { sceneClock, type Stage } from '../scene/stage_state.ts';

/** New balls are made only in the upper part of the stage; the lower part leads to deletion. */
export const CREATE_ZONE = 0.55;

/** What the pointer code touches outside the scene: the canvas's capture and the body's class. */
export interface PointerSurface {
  capture(pointerId: number): void;
  setDragging(flag: boolean): void;
}

/**
 * The ball drawn nearest the press within reach; of equally near ones, the one drawn on top
 * (higher seq). The reach is wider than a ball, so neighbours overlap it: taking the first in
 * list order would grab the ball underneath.
 */
export function hitTestBall(stage: Stage, p: Point): Ball | null {
  const t = sceneClock(stage);
  const reach = Math.max(1.8 * stage.layout.ballRadius, 48);
  let best: Ball | null = null;
  let bestDistance = Infinity;
  for (const ball of stage.scene) {
    if (ball.dragging) continue;
    const q = ballPositionAt(ball, t);
    const d = Math.hypot(p.x - q.x, p.y - q.y);
    if (!(d <= reach)) continue;
    if (d < bestDistance || (d === bestDistance && best !== null && ball.seq > best.seq)) {
      best = ball;
      bestDistance = d;
    }
  }
  return best;
}

export function applyGestureEvent(stage: Stage, ball: Ball, e: number): void {
  switch (e) {
    case GestureEvent.Grabbed:
      ball.notation = true;
      break;
    case GestureEvent.Released:
      ball.notation = false;
      break;
    case GestureEvent.Started:
      startSounding(stage, ball, 'release');
      break;
    case GestureEvent.Stopped:
      stopSounding(stage, ball);
      ball.notation = false;
      break;
    case GestureEvent.DeleteArmed:
      ball.deleting = true;
      break;
    case GestureEvent.DeleteDisarmed:
      ball.deleting = false;
      break;
    default:
      break;
  }
}

export function beginDrag(
  stage: Stage,
  surface: PointerSurface,
  ball: Ball,
  pointerId: number,
  p: Point,
): void {
  surface.capture(pointerId);
  surface.setDragging(true);
  ball.pointerId = pointerId;
  ball.dragging = true;
  ball.returning = false;
  ball.deleting = false;
  ball.px = p.x;
  ball.py = p.y;
  applyGestureEvent(stage, ball, ball.gesture.on_down(p.x, p.y));
  syncFromGesture(stage, ball);
}

export function resumeAudio(stage: Stage): void {
  try {
    Promise.resolve(stage.engine.resume()).catch(() => {});
  } catch {
    // An output that cannot start leaves the clock standing; the next press asks again.
  }
}

export function pointerDown(stage: Stage, surface: PointerSurface, pointerId: number, p: Point): void {
  if (!stage.booted || stage.locked) return;
  resumeAudio(stage);
  const hit = hitTestBall(stage, p);
  if (hit) {
    beginDrag(stage, surface, hit, pointerId, p);
    return;
  }
  if (p.y < CREATE_ZONE * stage.layout.height && stage.scene.length < MAX_BALLS) {
    const ball = createBall(stage, p.x, p.y - stage.layout.pivotY);
    stage.scene.push(ball);
    beginDrag(stage, surface, ball, pointerId, p);
    saveScene(stage);
  }
}

function heldBy(stage: Stage, pointerId: number): Ball | undefined {
  return stage.scene.find((b) => b.pointerId === pointerId);
}

export function pointerMove(stage: Stage, pointerId: number, p: Point): void {
  const ball = heldBy(stage, pointerId);
  if (!ball) return;
  ball.px = p.x;
  ball.py = p.y;
  applyGestureEvent(stage, ball, ball.gesture.on_move(p.x, p.y));
  syncFromGesture(stage, ball);
}

/** Release and cancel alike: a pulled ball starts, an armed ball is deleted. */
export function endDrag(stage: Stage, surface: PointerSurface, pointerId: number): void {
  const ball = heldBy(stage, pointerId);
  if (!ball) {
    // Its ball was removed or restarted from elsewhere while held: the hold ends here all the same.
    if (!stage.scene.some((b) => b.dragging)) surface.setDragging(false);
    return;
  }
  const e = ball.gesture.on_up();
  ball.dragging = false;
  ball.pointerId = null;
  ball.deleting = false;
  surface.setDragging(false);
  if (e === GestureEvent.Started && stage.settings.musical) {
    ball.gesture.set_tempo(snapToTempoMark(ball.gesture.bpm));
  }
  if (e === GestureEvent.Deleted) {
    removeBall(stage, ball);
    saveScene(stage);
    return;
  }
  applyGestureEvent(stage, ball, e);
  syncFromGesture(stage, ball);
  ball.notation = false;
  saveScene(stage);
  if (!ball.sounding && !ball.returning) {
    ball.returning = true;
    ball.retFrom = { x: ball.px, y: ball.py };
    ball.retStart = sceneClock(stage);
  }
}

/** Listens on the canvas; positions are relative to its bounding box. */
/** Wires the canvas's pointer events to the stage, until `signal` aborts. */
export function wirePointer(
  stage: Stage,
  canvas: HTMLCanvasElement,
  body: HTMLElement,
  signal?: AbortSignal,
): void {
  const surface: PointerSurface = {
    capture(pointerId) {
      try {
        canvas.setPointerCapture(pointerId);
      } catch {
        // A pointer that is already gone cannot be captured; its up still arrives or never will.
      }
    },
    setDragging(flag) {
      body.classList.toggle('dragging', flag);
    },
  };
  const at = (e: PointerEvent): Point => {
    const box = canvas.getBoundingClientRect();
    return { x: e.clientX - box.left, y: e.clientY - box.top };
  };
  const options = { signal };
  canvas.addEventListener('pointerdown', (e) => pointerDown(stage, surface, e.pointerId, at(e)), options);
  canvas.addEventListener('pointermove', (e) => pointerMove(stage, e.pointerId, at(e)), options);
  canvas.addEventListener('pointerup', (e) => endDrag(stage, surface, e.pointerId), options);
  canvas.addEventListener('pointercancel', (e) => endDrag(stage, surface, e.pointerId), options);
}
