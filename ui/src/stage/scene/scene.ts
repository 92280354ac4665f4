// Operations on the whole scene: adding, editing, saving, loading and clearing balls, and
// giving every ball one tempo. Each change that the user would expect to survive a restart
// ends by saving.

import { clamp } from '../../shared/numbers.ts';
import { MAX_SEQ } from '../../store/scene_entries.ts';
import { clampMaterial } from '../../sound/materials.ts';
import { clampTone, lengthToTone, tempoToLength, toneToLength } from '../../sound/pitch_grid.ts';
import { clampVoicing } from '../../sound/voicings.ts';
import { snapToTempoMark } from '../../music/tempo_marks.ts';
import { clampSubdivision, readAccents, ruleAccents, type BeatLevel } from '../../music/rhythm.ts';
import { createBallRecord, type Ball, type BallOptions } from './ball.ts';
import { keepAnchorsInside } from './keep_inside.ts';
import { clampLength, MAX_BALLS } from './layout.ts';
import type { SceneEntry } from './services.ts';
import { removeBall, rebuildGesture, startSounding, startTogether, syncFromGesture } from './sounding.ts';
import { scaledTempo } from '../../music/practice/routine_steps.ts';
import { spreadPivots } from './spacing.ts';
import { beatsPerBar, type Stage } from './stage_state.ts';
import { clampTempo } from '../../shared/ranges.ts';

/**
 * Gives the balls on the stage (and those leaving it) seqs 1, 2, … in the order they have, so the
 * next new ball's seq stays within MAX_SEQ and after every older one. The keyboard's focus follows.
 */
function renumberSeqs(stage: Stage): void {
  const balls = [...stage.scene, ...stage.session.leavingBalls()].sort((a, b) => a.seq - b.seq);
  const focused = balls.findIndex((b) => b.seq === stage.focusedSeq);
  balls.forEach((ball, i) => (ball.seq = i + 1));
  if (focused >= 0) stage.focusedSeq = focused + 1;
  stage.nextSeq = balls.length + 1;
}

/** A new ball with the stage's current material and voicing unless given; not yet in the scene. */
export function createBall(stage: Stage, pivotX: number, length: number, options: BallOptions = {}): Ball {
  // Only ever reached after tens of millions of balls, or from seqs nothing read checked.
  if (!(stage.nextSeq <= MAX_SEQ)) renumberSeqs(stage);
  const ball = createBallRecord(
    {
      layout: stage.layout,
      paused: stage.paused,
      currentMaterial: stage.currentMaterial,
      currentVoicing: stage.currentVoicing,
      seq: stage.nextSeq,
    },
    pivotX,
    length,
    { sound: stage.currentSound, ...options },
  );
  stage.nextSeq += 1;
  return ball;
}

export function snapshotScene(stage: Stage): SceneEntry[] {
  const { width, height, minLength, maxLength } = stage.layout;
  return stage.scene.map((b) => {
    const e: SceneEntry = { x: b.pivot.x / width, length: b.thread / height, material: b.material };
    if (b.note !== null) e.note = b.note;
    if (b.offsetBeats !== 0) e.offset = b.offsetBeats;
    if (b.voicing !== 0) e.voicing = b.voicing;
    e.bpm = b.bpm;
    if (b.homeAngle !== 0) e.angle = b.homeAngle;
    e.seq = b.seq;
    if (b.sounding) e.playing = true;
    if (b.note === null) e.tone = lengthToTone(b.thread, minLength, maxLength);
    // Written only where used, so a scene without rhythm is stored as it always was.
    if (b.subdivision !== 1) e.subdivision = b.subdivision;
    if (b.accents) e.accents = [...b.accents];
    if (b.sound !== null) e.sound = b.sound;
    return e;
  });
}

export function saveScene(stage: Stage): void {
  stage.persistence.storeScene(snapshotScene(stage));
}

export interface BallSummary {
  /** The ball's identity while the page runs, so a card stays bound to its ball. */
  seq: number;
  bpm: number;
  note: number | null;
  material: number;
  /** The own sound it strikes, or null. */
  sound: string | null;
  voicing: number;
  offset: number;
  subdivision: number;
  /** The levels of the ball's bar; `ownAccents` says whether they are its own or the rule's. */
  accents: BeatLevel[];
  ownAccents: boolean;
}

export function sceneBallSummaries(stage: Stage): BallSummary[] {
  return stage.scene.map((b) => ({
    seq: b.seq,
    bpm: b.bpm,
    note: b.note,
    material: b.material,
    sound: b.sound,
    voicing: b.voicing,
    offset: b.offsetBeats,
    subdivision: b.subdivision,
    accents: b.accents ? [...b.accents] : ruleAccents(beatsPerBar(stage)),
    ownAccents: b.accents !== null,
  }));
}

export interface BallChanges {
  material?: number;
  /** An own sound's id; null strikes the material again. */
  sound?: string | null;
  voicing?: number;
  /** null clears the fixed note. */
  note?: number | null;
  offset?: number;
  bpm?: number;
  subdivision?: number;
  /** null returns the ball to the bar rule. */
  accents?: readonly number[] | null;
}

/** Rhythm changes reach a swinging ball's schedule from its next strike: it keeps swinging. */
function onlyRhythm(changes: BallChanges): boolean {
  return Object.keys(changes).every((k) => k === 'subdivision' || k === 'accents');
}

function applyRhythm(ball: Ball): void {
  ball.schedule?.set_rhythm(ball.subdivision, ball.accents);
}

/** Tempo as musical mode has it: snapped to the classic marks when on. */
function musicalTempo(stage: Stage, tempo: number): number {
  return stage.settings.musical ? snapToTempoMark(tempo) : tempo;
}

export function editBall(stage: Stage, index: number, changes: BallChanges): void {
  const ball = stage.scene[index];
  if (!ball) return;
  const wasSounding = ball.sounding;
  if (changes.subdivision !== undefined) ball.subdivision = clampSubdivision(changes.subdivision);
  if (changes.accents !== undefined) ball.accents = readAccents(changes.accents);
  if (onlyRhythm(changes)) {
    applyRhythm(ball);
    saveScene(stage);
    return;
  }
  if (changes.material !== undefined) ball.material = clampMaterial(changes.material);
  // Choosing a built-in is leaving the own sound, unless the change names one too.
  if (changes.sound !== undefined) ball.sound = changes.sound;
  else if (changes.material !== undefined) ball.sound = null;
  if (changes.voicing !== undefined) ball.voicing = clampVoicing(changes.voicing);
  if (changes.note !== undefined) {
    ball.note = changes.note === null ? null : clampTone(changes.note);
    if (ball.note !== null) {
      const { minLength, maxLength } = stage.layout;
      rebuildGesture(stage, ball, ball.pivot.x, toneToLength(ball.note, minLength, maxLength));
      ball.gesture.set_angle(ball.homeAngle);
      ball.gesture.set_tempo(ball.bpm);
    }
  }
  if (changes.offset !== undefined) {
    ball.offsetBeats = Number.isFinite(changes.offset) ? clamp(changes.offset, 0, 0.9) : 0;
  }
  if (changes.bpm !== undefined) ball.gesture.set_tempo(musicalTempo(stage, changes.bpm));
  syncFromGesture(stage, ball);
  keepAnchorsInside(stage, [ball]);
  if (wasSounding) startSounding(stage, ball);
  saveScene(stage);
}

/**
 * The thread of a stored ball. Its stored length, as a fraction of the height, where that still
 * gives its stored tone (a restart at the same window size puts the ball back exactly where it
 * was left); elsewhere the length of its stored tone in this window, so that a scene keeps its
 * tones whatever the window size at saving and at loading. Entries without a tone (stored by
 * earlier builds, or with a fixed note) keep their length.
 */
function storedThread(stage: Stage, entry: SceneEntry): number {
  const { height, minLength, maxLength } = stage.layout;
  const stored = clampLength(stage.layout, entry.length * height);
  if (entry.note === undefined && entry.tone !== undefined && Number.isFinite(entry.tone)) {
    const tone = clampTone(entry.tone);
    if (Number.isFinite(stored) && lengthToTone(stored, minLength, maxLength) === tone) return stored;
    return toneToLength(tone, minLength, maxLength);
  }
  return stored;
}

/** A loaded scene that takes over from another at a moment of its own, at its own pace. */
export interface SceneStart {
  /** Beat 0, or the count-in's first click, on the scene clock. */
  at: number;
  /** The count-in clicks first where the practice settings ask for one. */
  countIn: boolean;
  /** Every ball's tempo times this, for this playing only: what is stored elsewhere keeps its own. */
  tempoScale: number;
}

/**
 * Replaces the scene by stored entries; only entries marked playing start unless startAll.
 * They start as soon as they can be heard, or as `start` says.
 */
export function loadScene(
  stage: Stage,
  entries: readonly SceneEntry[],
  startAll = true,
  start?: SceneStart,
): void {
  for (const ball of [...stage.scene]) removeBall(stage, ball);
  const { width, ballRadius } = stage.layout;
  const toStart: Ball[] = [];
  for (const entry of entries.slice(0, MAX_BALLS)) {
    const x = clamp(entry.x * width, ballRadius, width - ballRadius);
    const ball = createBall(stage, Number.isFinite(x) ? x : width / 2, storedThread(stage, entry), {
      material: clampMaterial(entry.material),
      sound: entry.sound,
      note: entry.note,
      offset: entry.offset,
      // A stored entry without a voicing was written by a Single ball: the dock's voicing
      // must not leak into saved data.
      voicing: entry.voicing ?? 0,
      subdivision: entry.subdivision,
      accents: entry.accents,
    });
    if (entry.bpm !== undefined) ball.gesture.set_tempo(entry.bpm);
    if (start) ball.gesture.set_tempo(scaledTempo(ball.gesture.bpm, start.tempoScale));
    if (entry.angle !== undefined) ball.gesture.set_angle(entry.angle);
    syncFromGesture(stage, ball);
    if (entry.seq !== undefined && entry.seq >= stage.nextSeq && entry.seq <= MAX_SEQ) {
      ball.seq = entry.seq;
      stage.nextSeq = entry.seq + 1;
    }
    stage.scene.push(ball);
    if (startAll || entry.playing === true) toStart.push(ball);
  }
  if (start) {
    // Spread while nothing swings: a ball moved after its start would restart off the moment.
    spreadPivots(stage);
    startTogether(stage, toStart, start.at, start.countIn);
  } else {
    for (const ball of toStart) startSounding(stage, ball);
    spreadPivots(stage);
  }
  saveScene(stage);
}

/** The scene of a first start: one resting ball at the centre. */
export function loadFreshScene(stage: Stage): void {
  for (const ball of [...stage.scene]) removeBall(stage, ball);
  stage.scene.push(createBall(stage, stage.layout.width / 2, stage.layout.initialLength));
  saveScene(stage);
}

export function clearScene(stage: Stage): void {
  for (const ball of [...stage.scene]) removeBall(stage, ball);
  stage.currentSet = null;
  stage.chrome.refreshSetName();
  saveScene(stage);
}

export function applyTempoToAll(stage: Stage, tempo: number): void {
  const t = musicalTempo(stage, clampTempo(tempo));
  for (const ball of stage.scene) {
    ball.gesture.set_tempo(t);
    syncFromGesture(stage, ball);
    if (ball.sounding) startSounding(stage, ball);
  }
  keepAnchorsInside(stage);
  saveScene(stage);
}

/** New schedules pick up a changed bar length. */
export function restartSoundingBalls(stage: Stage): void {
  for (const ball of stage.scene) if (ball.sounding) startSounding(stage, ball);
}

export interface StarterBallLike {
  bpm: number;
  material: number;
  note?: number;
  offset?: number;
  voicing?: number;
  subdivision?: number;
  accents?: readonly number[];
}

export interface StarterSetLike {
  id: string;
  balls: readonly StarterBallLike[];
}

/** Lays a starter set out low tone to high tone, left to right, and starts every ball. */
export function openStarterSet(stage: Stage, set: StarterSetLike): void {
  const { minLength, maxLength, height } = stage.layout;
  const built = set.balls.map((b) => {
    const px =
      b.note !== undefined
        ? toneToLength(b.note, minLength, maxLength)
        : tempoToLength(b.bpm, minLength, maxLength);
    const entry: SceneEntry = { x: 0, length: px / height, material: b.material };
    if (b.note !== undefined) entry.note = b.note;
    if (b.offset !== undefined) entry.offset = b.offset;
    // Set balls without a voicing take the dock's, like every new ball.
    entry.voicing = b.voicing ?? stage.currentVoicing;
    entry.bpm = b.bpm;
    if (b.subdivision !== undefined) entry.subdivision = b.subdivision;
    const accents = readAccents(b.accents);
    if (accents) entry.accents = accents;
    return { entry, tone: b.note ?? lengthToTone(px, minLength, maxLength) };
  });
  const sorted = built.map((b, i) => ({ ...b, i })).sort((a, b) => a.tone - b.tone || a.i - b.i);
  const n = sorted.length;
  const entries = sorted.map((b, k) => ({ ...b.entry, x: (k + 1) / (n + 1) }));
  loadScene(stage, entries, true);
  stage.currentSet = { type: 'builtin', id: set.id };
  stage.chrome.refreshSetName();
}
