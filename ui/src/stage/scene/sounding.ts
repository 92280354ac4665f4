// A ball's life with its gesture and its sound: copying the gesture's state, rebuilding the
// gesture for a new pivot or length, starting and stopping the swing, and removal.

import { WasmMotion, WasmSchedule } from '../../core/index.ts';
import { lengthToFrequency, toneToFrequency } from '../../sound/pitch_grid.ts';
import { voicingIntervals } from '../../sound/voicings.ts';
import { makeGesture, refitStopDistance, type Ball } from './ball.ts';
import type { SoundTone } from './services.ts';
import { beatsPerBar, sceneClock, type Stage } from './stage_state.ts';
import type { CountInCause } from '../../music/practice/count_in.ts';

/** Beat 0 comes this long after a start, so the scheduler can still place it ahead of time. */
export const START_LEAD = 0.06;
/** However far ahead an output renders, or however long a woken one takes to settle, a swing
 *  starts within this. */
const MAX_START_LEAD = 3;

export function syncFromGesture(stage: Stage, ball: Ball): void {
  const g = ball.gesture;
  ball.thread = g.length;
  ball.bpm = g.bpm;
  ball.homeAngle = g.angle;
  ball.anchor = { x: g.anchor_x, y: g.anchor_y };
  ball.tear = g.delete_proximity;
  if (ball.sounding && !g.sounding) stopSounding(stage, ball);
}

/** A new gesture for a new pivot or length; callers set tempo and angle again, then sync. */
export function rebuildGesture(stage: Stage, ball: Ball, pivotX: number, length: number): void {
  ball.gesture.free();
  const g = makeGesture(stage.layout, pivotX, length, stage.paused);
  ball.gesture = g;
  ball.pivot = { x: pivotX, y: stage.layout.pivotY };
  ball.thread = g.length;
  ball.anchor = { x: g.anchor_x, y: g.anchor_y };
  ball.px = ball.anchor.x;
  ball.py = ball.anchor.y;
}

export function ballTone(stage: Stage, ball: Ball): SoundTone {
  const { minLength, maxLength } = stage.layout;
  // An own sound no slot holds (deleted, or never brought along) leaves the material to sound.
  const own = ball.sound !== null ? (stage.engine.ownMaterial?.(ball.sound) ?? null) : null;
  return {
    material: own ?? ball.material,
    fundamental:
      ball.note !== null ? toneToFrequency(ball.note) : lengthToFrequency(ball.thread, minLength, maxLength),
    intervals: voicingIntervals(ball.voicing),
  };
}

/** What a ball sounds, by name: its own sound's where the page holds it, else its material's. */
export function voiceName(stage: Stage, ball: Ball): string {
  const own = ball.sound !== null ? (stage.engine.ownName?.(ball.sound) ?? null) : null;
  return own ?? stage.texts.material(ball.material);
}

/** The earliest moment on the scene clock a swing started now can put its beat 0 (or its
 *  count-in's first click) and still be heard whole. */
export function startMoment(stage: Stage): number {
  // Later than the usual lead only where the context renders further ahead than that.
  const asked = stage.engine.startLead?.() ?? START_LEAD;
  const lead = Number.isFinite(asked) ? Math.min(Math.max(START_LEAD, asked), MAX_START_LEAD) : START_LEAD;
  return sceneClock(stage) + lead;
}

/**
 * (Re)starts the swing and its sound: a running swing is replaced, never doubled. A `cause`
 * (a release, Enter) lets the count-in play first when nothing else swings. Beat 0 comes at
 * `at` on the scene clock when given (a scene taking over on a bar line), else as soon as it
 * can be heard.
 */
export function startSounding(stage: Stage, ball: Ball, cause?: CountInCause, at?: number): void {
  // The old schedule's beats already on the audio clock would sound over the new beat 0.
  if (ball.schedule) stage.engine.cancel(ball.schedule);
  stopSounding(stage, ball);
  refitStopDistance(stage.layout, ball, stage.paused);
  const g = ball.gesture;
  g.start();
  const tempo = g.bpm;
  let s = at !== undefined && Number.isFinite(at) ? at : startMoment(stage);
  if (cause) s += stage.session.countIn(ball, ballTone(stage, ball), cause, s);
  s += ball.offsetBeats * (60 / tempo);
  const swing = stage.session.plannedSwing(ball, tempo, s);
  ball.motion = swing?.motion ?? new WasmMotion(tempo, s, ball.homeAngle);
  const schedule = swing?.schedule ?? new WasmSchedule(tempo, s, beatsPerBar(stage));
  // Before the engine sees it: beat 0 is placed as soon as it is registered.
  if (ball.subdivision !== 1 || ball.accents) schedule.set_rhythm(ball.subdivision, ball.accents);
  ball.schedule = schedule;
  // Sounding before the engine sees it: beat 0 is handed out inside register, and the gap
  // trainer's rests are reckoned from the lead among the sounding balls, this one included.
  ball.sounding = true;
  ball.start = s;
  stage.engine.register(schedule, ballTone(stage, ball));
  // A restart within the first beat must still vibrate on the new beat 0.
  ball.lastBeatIndex = -1;
  ball.dragging = false;
  ball.deleting = false;
  ball.pointerId = null;
  ball.notation = false;
  if (!stage.hintFaded) {
    stage.hintFaded = true;
    stage.chrome.fadeHint();
  }
}

/**
 * Starts `balls` together with beat 0 at `at`, or one beat after the count-in's last click when
 * `countIn` and the practice settings ask for one: the clicks then begin at `at`, in the bar
 * and tempo of the ball with the lowest seq.
 */
export function startTogether(stage: Stage, balls: readonly Ball[], at: number, countIn: boolean): void {
  let s = at;
  const lead = balls.reduce<Ball | null>((a, b) => (a === null || b.seq < a.seq ? b : a), null);
  if (lead && countIn) s += stage.session.countIn(lead, ballTone(stage, lead), 'release', at, 60 / lead.bpm);
  // The lead first, so that every beat 0 handed out is reckoned with the lead already sounding.
  for (const ball of [...balls].sort((a, b) => a.seq - b.seq)) startSounding(stage, ball, undefined, s);
}

/** The schedule leaves the engine's registry before it is released. */
export function stopSounding(stage: Stage, ball: Ball): void {
  if (ball.schedule) {
    stage.engine.unregister(ball.schedule);
    ball.schedule.free();
    ball.schedule = null;
  }
  if (ball.motion) {
    ball.motion.free();
    ball.motion = null;
  }
  ball.sounding = false;
  stage.session.stopped(ball);
}

export function removeBall(stage: Stage, ball: Ball): void {
  stopSounding(stage, ball);
  ball.gesture.free();
  const i = stage.scene.indexOf(ball);
  if (i >= 0) stage.scene.splice(i, 1);
}
