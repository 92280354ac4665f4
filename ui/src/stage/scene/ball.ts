// One pendulum: the stage's record of it, how it is made, and where it is drawn at a time.

import { WasmGesture } from '../../core/index.ts';
import type { BallMotion, BallSchedule } from './services.ts';
import { clamp } from '../../shared/numbers.ts';
import { clampMaterial } from '../../sound/materials.ts';
import { clampTone } from '../../sound/pitch_grid.ts';
import { clampVoicing } from '../../sound/voicings.ts';
import { clampSubdivision, readAccents, type BeatLevel } from '../../music/rhythm.ts';
import { clampLength, type Point, type StageLayout } from './layout.ts';
import { stopDistanceFor } from './stop_distance.ts';

export const RETURN_SECONDS = 0.28;
/** Entry offsets stay below one beat. */
export const MAX_OFFSET = 0.99;

export interface Ball {
  pivot: Point;
  /** Rest position: pivot + thread × (sin homeAngle, cos homeAngle). */
  anchor: Point;
  thread: number;
  /** A copy; the gesture's tempo is authoritative. */
  bpm: number;
  gesture: WasmGesture;
  sounding: boolean;
  dragging: boolean;
  returning: boolean;
  deleting: boolean;
  tear: number;
  motion: BallMotion | null;
  schedule: BallSchedule | null;
  pointerId: number | null;
  px: number;
  py: number;
  notation: boolean;
  retFrom: Point;
  retStart: number;
  start: number;
  material: number;
  /** The id of the player's own sound it strikes, or null; `material` sounds where it is missing. */
  sound: string | null;
  /** A fixed tone index, or null when the tone follows the thread length. */
  note: number | null;
  offsetBeats: number;
  voicing: number;
  /** Strikes per beat, 1..8. */
  subdivision: number;
  /** The ball's own bar, one level a beat; null keeps the bar rule. */
  accents: BeatLevel[] | null;
  homeAngle: number;
  lastBeatIndex: number;
  seq: number;
  vx: number;
  vy: number;
  lastX: number;
  lastY: number;
}

/** The stop distance each live gesture was made with, so a refit rebuilds only when it differs. */
const gestureStops = new WeakMap<WasmGesture, number>();

/** A gesture for this layout; made while paused it starts in reposition mode. */
export function makeGesture(
  layout: StageLayout,
  pivotX: number,
  length: number,
  paused: boolean,
): WasmGesture {
  const stop = stopDistanceFor(layout, length);
  const g = new WasmGesture(
    pivotX,
    layout.pivotY,
    clampLength(layout, length),
    stop,
    layout.minLength,
    layout.maxLength,
    layout.height,
    layout.deleteMargin,
    layout.ballRadius * 0.4,
  );
  g.set_reposition(paused);
  gestureStops.set(g, stop);
  return g;
}

/**
 * A pull changes the thread without a new gesture, so the stop distance it was made with may
 * no longer fit. Before a swing starts, the gesture is remade for its present thread, keeping
 * its length, tempo and angle exactly.
 */
export function refitStopDistance(layout: StageLayout, ball: Ball, paused: boolean): void {
  const old = ball.gesture;
  if (gestureStops.get(old) === stopDistanceFor(layout, old.length)) return;
  const g = makeGesture(layout, ball.pivot.x, old.length, paused);
  g.set_tempo(old.bpm);
  g.set_angle(old.angle);
  if (old.sounding) g.start();
  old.free();
  ball.gesture = g;
}

export interface BallOptions {
  material?: number;
  sound?: string | null;
  note?: number | null;
  offset?: number;
  voicing?: number;
  subdivision?: number;
  accents?: readonly number[] | null;
}

export interface BallDefaults {
  layout: StageLayout;
  paused: boolean;
  currentMaterial: number;
  currentVoicing: number;
  seq: number;
}

/** A new ball, not yet in the scene: it hangs straight down at tempo 1. */
export function createBallRecord(
  defaults: BallDefaults,
  pivotX: number,
  length: number,
  options: BallOptions = {},
): Ball {
  const gesture = makeGesture(defaults.layout, pivotX, length, defaults.paused);
  const anchor = { x: gesture.anchor_x, y: gesture.anchor_y };
  const offset = options.offset;
  return {
    pivot: { x: pivotX, y: defaults.layout.pivotY },
    anchor,
    thread: gesture.length,
    bpm: gesture.bpm,
    gesture,
    sounding: false,
    dragging: false,
    returning: false,
    deleting: false,
    tear: 0,
    motion: null,
    schedule: null,
    pointerId: null,
    px: anchor.x,
    py: anchor.y,
    notation: false,
    retFrom: { ...anchor },
    retStart: 0,
    start: 0,
    material: clampMaterial(options.material ?? defaults.currentMaterial),
    sound: options.sound ?? null,
    note: options.note === undefined || options.note === null ? null : clampTone(options.note),
    offsetBeats: typeof offset === 'number' && Number.isFinite(offset) ? clamp(offset, 0, MAX_OFFSET) : 0,
    voicing: clampVoicing(options.voicing ?? defaults.currentVoicing),
    subdivision: clampSubdivision(options.subdivision ?? 1),
    accents: readAccents(options.accents),
    homeAngle: 0,
    lastBeatIndex: -1,
    seq: defaults.seq,
    vx: 0,
    vy: 0,
    lastX: anchor.x,
    lastY: anchor.y,
  };
}

/** Where the ball is drawn at scene-clock time t. */
export function ballPositionAt(ball: Ball, t: number): Point {
  if (ball.dragging) return { x: ball.px, y: ball.py };
  if (ball.sounding && ball.motion) {
    const a = ball.motion.angle_at(t);
    return { x: ball.pivot.x + ball.thread * Math.sin(a), y: ball.pivot.y + ball.thread * Math.cos(a) };
  }
  if (ball.returning) {
    const k = Math.min(1, (t - ball.retStart) / RETURN_SECONDS);
    const e = 1 - (1 - k) ** 3;
    return {
      x: ball.retFrom.x + (ball.anchor.x - ball.retFrom.x) * e,
      y: ball.retFrom.y + (ball.anchor.y - ball.retFrom.y) * e,
    };
  }
  return { x: ball.anchor.x, y: ball.anchor.y };
}
