// What the page makes as soon as its script runs, before the core has loaded: the canvas, the
// stage with its engine, the frame loop and its scheduler, and the stage controls the menu will
// call. Each part is made after everything it uses, so no part waits on a promise to exist.
// What boot wires once the core is ready (picker, menu, keys) joins them in one record.

import { createRenderer } from './draw/draw_stage.ts';
import { sizeCanvas } from './draw/canvas.ts';
import { updateLockButton, updateVoicingButton } from './controls/dock.ts';
import type { MenuHandle } from './controls/menu_handle.ts';
import {
  fadeHint,
  updateBallInfo,
  updateCountChip,
  updateSetName,
  type CountChip,
} from './controls/overlays.ts';
import { findPageElements, type PageElements } from './controls/page_elements.ts';
import type { Picker } from './controls/picker.ts';
import { createStageControls, type StageControls } from './controls/stage_controls.ts';
import type { KeyControl } from './input/key_control.ts';
import { frameTick, type FrameLoop, type FrameTargets } from './loop/frame_loop.ts';
import { createFrameScheduler, requestingFrames, type FrameScheduler } from './loop/frame_scheduler.ts';
import { createPictureClock } from './loop/picture_clock.ts';
import { pauseScene } from './controls/pause.ts';
import { updatePracticeReadout } from './controls/practice_readout.ts';
import { practiceFrame } from './session/practice_run.ts';
import { routineFrame } from './session/routine_player.ts';
import { updateRoutineReadout } from './controls/routine_readout.ts';
import { createAnnouncer } from './input/announcer.ts';
import { practiceOff, type PracticeSettings } from '../store/practice_store.ts';
import { computeBallRadius, makeLayout } from './scene/layout.ts';
import type {
  AccentStyle,
  CurrentSet,
  SceneEntry,
  SoundPort,
  StageChrome,
  StagePersistence,
  StageTexts,
} from './scene/services.ts';
import { createSessionStage } from './session/session_stage.ts';
import type { SessionStage } from './session/session_state.ts';
import { wireListenControl, type ListenControl, type RoundTripStore } from './controls/listen_control.ts';
import type { ListenEvents } from '../sound/listen/heard_onset.ts';
import type { Listener } from '../sound/listen/listener.ts';

/** The stored values the page reads at start-up. */
export interface StartupReads {
  presets(): number[];
  material(): number;
  showTempo(): boolean;
  haptics(): boolean;
  musical(): boolean;
  measure(): number;
  accent(): AccentStyle;
  /** The sound offset in ms; none stored reads 0. */
  soundOffset?(): number;
  /** The practice settings; none stored reads all off. */
  practice?(): PracticeSettings;
  voicing(): number;
  /** Reads the stored language and makes it current. */
  language(): void;
  currentSet(): CurrentSet | null;
  /** None when nothing (or no JSON) is stored; a list, possibly empty, otherwise. */
  scene(): SceneEntry[] | null;
  paused(): boolean;
  materialsOpen(): boolean;
}

export interface PageDeps {
  window: Window;
  document: Document;
  reads: StartupReads;
  persistence: StagePersistence;
  texts: StageTexts;
  createEngine(): SoundPort;
  loadCore(): Promise<unknown>;
  /** Builds the menu sheet with the stage controls; absent until the sheet exists. */
  buildMenu?(controls: StageControls): MenuHandle;
  /** The microphone's side of listening; without it the Listen button stays hidden. */
  listen?: { listener: Listener; roundTrip: RoundTripStore };
  /** Where a take's onsets go; by default nowhere. */
  listenEvents?: ListenEvents;
}

/** Takes nothing: the sink while nothing reads a take. */
export const unheardEvents: ListenEvents = {
  takeStarted: () => undefined,
  heard: () => undefined,
  takeEnded: () => undefined,
};

/** What boot wires once the core is ready. */
export interface WiredControls {
  picker: Picker;
  menu: MenuHandle | undefined;
  keys: KeyControl;
}

export interface PageParts {
  canvas: HTMLCanvasElement;
  ctx: CanvasRenderingContext2D;
  els: PageElements;
  stage: SessionStage;
  loop: FrameLoop;
  targets: FrameTargets;
  frames: FrameScheduler;
  controls: StageControls;
  /** Filled in by boot, each as it is wired. */
  wired: Partial<WiredControls>;
  /** Where the microphone's onsets of a take are handed: the timing report's side. */
  listenEvents: ListenEvents;
  /** The Listen button, or null where the page cannot listen. */
  listen: ListenControl | null;
  /** The read-out, and the ball stops that follow the scene. */
  refreshInfo(): void;
  /** Every text of the stage and the menu, in the current language. */
  refreshTexts(): void;
  /** Sizes the canvas to the layout, at the window's pixel ratio. */
  resize(): void;
}

/** Reads the stored settings and makes the stage: the engine is made here, before the core loads. */
function storedStage(deps: PageDeps, els: PageElements): SessionStage {
  const { window: win, reads } = deps;
  const radius = computeBallRadius(win.innerWidth, win.innerHeight);
  const presets = reads.presets();
  const currentMaterial = reads.material();
  const settings = {
    showTempo: reads.showTempo(),
    haptics: reads.haptics(),
    musical: reads.musical(),
    measure: reads.measure(),
    accent: reads.accent(),
    soundOffset: reads.soundOffset?.() ?? 0,
  };
  const practice = reads.practice?.() ?? practiceOff();
  const currentVoicing = reads.voicing();
  const stage: SessionStage = createSessionStage(
    {
      layout: makeLayout(win.innerWidth, win.innerHeight, radius),
      engine: deps.createEngine(),
      persistence: deps.persistence,
      texts: deps.texts,
      // Only the stage's own operations call its chrome, so the stage exists by then.
      chrome: pageChrome(els, () => updateSetName(stage, els.setName)),
      presets,
      currentMaterial,
      currentVoicing,
      settings,
      // Each run leaves out other beats, in this session and the next.
      newSeed: () => Math.floor(Math.random() * 0x7fffffff),
    },
    practice,
  );
  return stage;
}

function pageChrome(els: PageElements, refreshSetName: () => void): StageChrome {
  return {
    fadeHint: () => fadeHint(els.hint),
    refreshSetName,
    showPaused(flag) {
      els.pauseBtn.classList.toggle('active', flag);
      els.pauseBtn.setAttribute('aria-pressed', String(flag));
    },
  };
}

function frameTargets(
  win: Window,
  stage: SessionStage,
  ctx: CanvasRenderingContext2D,
  els: PageElements,
  chip: CountChip,
  refreshInfo: () => void,
): FrameTargets {
  const nav = win.navigator as Navigator & {
    vibrate?: (ms: number) => boolean;
    userActivation?: { hasBeenActive: boolean };
  };
  const routineReadout = {
    bar: els.routineBar,
    line: els.routineReadout,
    say: createAnnouncer(els.announcer, { setTimeout: (run, ms) => win.setTimeout(run, ms) }).say,
    said: { run: null, changes: 0 },
  };
  return {
    ctx,
    updateCount: (n) => updateCountChip(chip, n),
    practice(t) {
      // A timed session, and a routine that does not loop, end on the lead's bar line, its
      // last strike heard.
      const sessionOver = practiceFrame(stage, t);
      const routineOver = routineFrame(stage, t);
      if (sessionOver || routineOver) pauseScene(stage);
      updatePracticeReadout(stage, { countInNumber: els.countInNumber, line: els.practiceReadout }, t);
      updateRoutineReadout(stage, routineReadout, t);
    },
    updateInfo: refreshInfo,
    vibrate(ms) {
      if (!stage.settings.haptics || typeof nav.vibrate !== 'function') return;
      // Until the user first touches the page the platform refuses to vibrate and complains on
      // the console; a scene restored as playing would otherwise ask on every accent.
      if (nav.userActivation && !nav.userActivation.hasBeenActive) return;
      try {
        nav.vibrate(ms);
      } catch {
        // No vibration here: accents stay silent to the hand.
      }
    },
  };
}

/** Every part the page makes before the core loads; null without a 2D context to draw on. */
export function createParts(deps: PageDeps): PageParts | null {
  const { window: win, document: doc, texts } = deps;
  const canvas = doc.getElementById('stage') as HTMLCanvasElement | null;
  const ctx = canvas?.getContext('2d', { alpha: false }) ?? null;
  if (!canvas || !ctx) return null;
  const els = findPageElements(doc);
  const stage = storedStage(deps, els);

  const parts: Pick<PageParts, 'wired'> = { wired: {} };
  const refreshInfo = () => {
    updateBallInfo(stage, els.ballInfo, parts.wired.menu?.isOpen() ?? false);
    // Ball stops follow the scene at the read-out's pace, whatever changed it.
    parts.wired.keys?.refresh();
  };
  const refreshTexts = () => {
    els.hint.textContent = texts.ui('hint');
    els.muteBtn.textContent = texts.ui('mute');
    els.pauseBtn.textContent = texts.ui('pause');
    els.routinePrev.setAttribute('aria-label', texts.ui('routinePrevious'));
    els.routineNext.setAttribute('aria-label', texts.ui('routineNextPart'));
    updateLockButton(stage, els);
    updateVoicingButton(stage, els.voicingBtn);
    listen?.refreshTexts();
    parts.wired.picker?.rebuild();
    parts.wired.menu?.refreshMenu();
    updateSetName(stage, els.setName);
    refreshInfo();
  };

  const loop: FrameLoop = {
    lastFrameTime: win.performance.now(),
    lastInfoTime: 0,
    renderer: createRenderer(),
    picture: createPictureClock(),
  };
  const targets = frameTargets(win, stage, ctx, els, { el: els.ballCount, lastCount: -1 }, refreshInfo);
  const listenEvents = deps.listenEvents ?? unheardEvents;
  const listen = listenControl(deps, stage, els, listenEvents);
  let reported = false;
  const frames = createFrameScheduler(
    { now: () => win.performance.now(), requestAnimationFrame: (cb) => win.requestAnimationFrame(cb) },
    loop,
    (nowMs, draw) => {
      try {
        return frameTick(stage, loop, targets, nowMs, draw);
      } catch (error) {
        // The animation must outlive a damaged ball; report once for diagnosis.
        if (!reported) console.warn('frame failed', error);
        reported = true;
        return true;
      }
    },
  );
  const controls = requestingFrames(
    createStageControls(stage, {
      refreshMenu: () => parts.wired.menu?.refreshMenu(),
      refreshTexts,
      holdsChanged: () =>
        els.body.classList.toggle(
          'dragging',
          stage.scene.some((b) => b.dragging),
        ),
    }),
    frames.requestFrame,
  );

  return Object.assign(parts, {
    canvas,
    ctx,
    els,
    stage,
    loop,
    targets,
    frames,
    controls,
    refreshInfo,
    refreshTexts,
    listenEvents,
    listen,
    resize: () => sizeCanvas(canvas, ctx, stage.layout.width, stage.layout.height, win.devicePixelRatio),
  });
}

function listenControl(
  deps: PageDeps,
  stage: SessionStage,
  els: PageElements,
  events: ListenEvents,
): ListenControl | null {
  els.listenBtn.hidden = !deps.listen;
  if (!deps.listen) return null;
  const win = deps.window;
  return wireListenControl(els.listenBtn, els.listenIndicator, {
    ...deps.listen,
    events,
    texts: deps.texts,
    say: createAnnouncer(els.announcer, { setTimeout: (run, ms) => win.setTimeout(run, ms) }).say,
    keepAwake: () => stage.engine.wakeOutput?.(),
    timers: {
      setInterval: (run, ms) => win.setInterval(run, ms),
      clearInterval: (id) => win.clearInterval(id as number),
    },
  });
}
