// The page's start-up: what is made as soon as the script runs, and the boot step that wires
// the stage once the core is ready. Afterwards the frame loop runs until the page closes.

import { clampMaterial } from '../sound/materials.ts';
import { practiceOff, type PracticeSettings } from '../store/practice_store.ts';
import { sizeCanvas } from './draw/canvas.ts';
import { updateLockButton, updateVoicingButton, wireDock } from './controls/dock.ts';
import { createRenderer } from './draw/draw_stage.ts';
import { frameTick, type FrameLoop, type FrameTargets } from './loop/frame_loop.ts';
import { wireKeys, type KeyControl } from './input/key_control.ts';
import { createFrameScheduler, requestingFrames, WAKE_EVENTS } from './loop/frame_scheduler.ts';
import type { MenuHandle } from './controls/menu_handle.ts';
import { createStageControls, type StageControls } from './controls/stage_controls.ts';
import { computeBallRadius, makeLayout } from './scene/layout.ts';
import {
  fadeHint,
  updateBallInfo,
  updateCountChip,
  updateSetName,
  type CountChip,
} from './controls/overlays.ts';
import { findPageElements, type PageElements } from './controls/page_elements.ts';
import { onVisibilityChange, pauseScene } from './controls/pause.ts';
import { updatePracticeReadout } from './controls/practice_readout.ts';
import { practiceFrame } from './scene/practice_run.ts';
import { createPictureClock } from './loop/picture_clock.ts';
import { wirePicker, type Picker } from './controls/picker.ts';
import { wirePointer } from './input/pointer.ts';
import { loadFreshScene, loadScene } from './scene/scene.ts';
import type {
  AccentStyle,
  CurrentSet,
  SceneEntry,
  SoundPort,
  StageChrome,
  StagePersistence,
  StageTexts,
} from './scene/services.ts';
import { reflowOnResize } from './scene/spacing.ts';
import { abandonBoot } from './boot_failure.ts';
import { createStage, type Stage } from './scene/stage_state.ts';

/** How far ahead beats are handed out at each resize: more than one resize can hold the page. */
const RESIZE_REACH = 0.5;
/** Input that shows a player at the instrument, even before anything changes. */
const REACHING_EVENTS = ['pointermove', 'pointerdown', 'keydown', 'wheel', 'focus'] as const;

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
}

export interface StagePage {
  stage: Stage;
  els: PageElements;
  loop: FrameLoop;
  controls: StageControls;
  /** True once the core loaded and boot ran; false when the core failed to load. */
  ready: Promise<boolean>;
  /** Draws one frame at the given performance-clock time (what the animation loop does). */
  tick(nowMs: number): void;
  /** Stops the animation loop, so only `tick` draws (tests and benchmarks). */
  stopLoop(): void;
  /**
   * Draws the stage at the next display refresh. The loop sleeps while nothing moves; whatever
   * changes the picture outside the page's input events and the stage controls calls this.
   */
  requestFrame(): void;
  refreshTexts(): void;
}

export function startPage(deps: PageDeps): StagePage | null {
  const { window: win, document: doc, reads, texts } = deps;
  const canvas = doc.getElementById('stage') as HTMLCanvasElement | null;
  const ctx = canvas?.getContext('2d', { alpha: false }) ?? null;
  if (!canvas || !ctx) {
    console.error('2D context unavailable');
    return null;
  }
  const els = findPageElements(doc);

  const radius = computeBallRadius(win.innerWidth, win.innerHeight);
  let picker: Picker | undefined;
  let menu: MenuHandle | undefined;
  let keys: KeyControl | undefined;
  const chrome: StageChrome = {
    fadeHint: () => fadeHint(els.hint),
    refreshSetName: () => updateSetName(stage, els.setName),
    showPaused(flag) {
      els.pauseBtn.classList.toggle('active', flag);
      els.pauseBtn.setAttribute('aria-pressed', String(flag));
    },
  };
  const presets = reads.presets();
  const currentMaterial = reads.material();
  const settings = {
    showTempo: reads.showTempo(),
    haptics: reads.haptics(),
    musical: reads.musical(),
    measure: reads.measure(),
    accent: reads.accent(),
    soundOffset: reads.soundOffset?.() ?? 0,
    practice: reads.practice?.() ?? practiceOff(),
  };
  const currentVoicing = reads.voicing();
  // The engine comes after the settings are read and before the core starts loading.
  const stage = createStage({
    layout: makeLayout(win.innerWidth, win.innerHeight, radius),
    engine: deps.createEngine(),
    persistence: deps.persistence,
    texts,
    chrome,
    presets,
    currentMaterial,
    currentVoicing,
    settings,
  });

  const chip: CountChip = { el: els.ballCount, lastCount: -1 };
  const refreshInfo = () => {
    updateBallInfo(stage, els.ballInfo, menu?.isOpen() ?? false);
    // Ball stops follow the scene at the read-out's pace, whatever changed it.
    keys?.refresh();
  };
  const refreshTexts = () => {
    els.hint.textContent = texts.ui('hint');
    els.muteBtn.textContent = texts.ui('mute');
    els.pauseBtn.textContent = texts.ui('pause');
    updateLockButton(stage, els);
    updateVoicingButton(stage, els.voicingBtn);
    picker?.rebuild();
    menu?.refreshMenu();
    updateSetName(stage, els.setName);
    refreshInfo();
  };
  // Made before the frames run; the scheduler exists by the time any control is called.
  const controls = requestingFrames(
    createStageControls(stage, {
      refreshMenu: () => menu?.refreshMenu(),
      refreshTexts,
      holdsChanged: () =>
        els.body.classList.toggle(
          'dragging',
          stage.scene.some((b) => b.dragging),
        ),
    }),
    () => frames.requestFrame(),
  );

  const nav = win.navigator as Navigator & {
    vibrate?: (ms: number) => boolean;
    userActivation?: { hasBeenActive: boolean };
  };
  const targets: FrameTargets = {
    ctx,
    updateCount: (n) => updateCountChip(chip, n),
    practice(t) {
      // A timed session ends on the lead's bar line, its last click heard.
      if (practiceFrame(stage, t)) pauseScene(stage);
      updatePracticeReadout(stage, { countInNumber: els.countInNumber, line: els.practiceReadout }, t);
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
  const loop: FrameLoop = {
    lastFrameTime: win.performance.now(),
    lastInfoTime: 0,
    renderer: createRenderer(),
    picture: createPictureClock(),
  };
  const tick = (nowMs: number) => {
    frameTick(stage, loop, targets, nowMs);
  };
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

  const resize = () => sizeCanvas(canvas, ctx, stage.layout.width, stage.layout.height, win.devicePixelRatio);

  const boot = () => {
    reads.language();
    stage.currentSet = reads.currentSet();
    stage.engine.setAccent(stage.settings.accent);
    const stored = reads.scene();
    if (stored === null) loadFreshScene(stage);
    else loadScene(stage, stored, false);
    picker = wirePicker(
      els.materialsToggle,
      els.materialsMenu,
      {
        getMaterial: () => stage.currentMaterial,
        setMaterial(index) {
          stage.currentMaterial = clampMaterial(index);
          deps.persistence.storeMaterial(stage.currentMaterial);
        },
        materialName: (i) => texts.material(i),
        storeOpen: (flag) => deps.persistence.storeMaterialsOpen(flag),
      },
      reads.materialsOpen(),
    );
    wireDock(stage, els, refreshInfo);
    menu = deps.buildMenu?.(controls) ?? undefined;
    keys = wireKeys({
      stage,
      els,
      doc,
      menu: () => menu,
      picker: () => picker,
      afterLock: refreshInfo,
      // The loop draws every frame for now; a loop that draws only on change is asked here.
      requestFrame: () => frames.requestFrame(),
    });
    refreshTexts();
    stage.booted = true;
    if (reads.paused()) pauseScene(stage);
    resize();
    frames.start();
  };

  // A fault inside boot ends like a core that did not load: reported, the stage left inert.
  const ready = deps
    .loadCore()
    .then(boot)
    .then(
      () => true,
      (error: unknown) => {
        abandonBoot(stage, () => frames.stop());
        console.error('WASM init failed', error);
        return false;
      },
    );

  win.addEventListener('resize', () => {
    // A window edge dragged by hand gives a resize every frame, and each one reallocates the
    // canvas: on a slow machine that holds the page past the scheduler's look-ahead, and the
    // beats of the storm would come late.
    stage.engine.handOutAhead?.(RESIZE_REACH);
    reflowOnResize(stage, win.innerWidth, win.innerHeight);
    resize();
    frames.requestFrame();
  });
  resize();
  wirePointer(stage, canvas, els.body);
  doc.addEventListener('visibilitychange', () => {
    onVisibilityChange(stage, doc.visibilityState === 'hidden');
    frames.requestFrame();
  });
  for (const type of WAKE_EVENTS)
    win.addEventListener(type, frames.requestFrame, { capture: true, passive: true });
  // A player reaching for the stage wakes a resting output, so that it has settled by the time
  // a ball is let go.
  const wakeOutput = () => stage.engine.wakeOutput?.();
  for (const type of REACHING_EVENTS)
    win.addEventListener(type, wakeOutput, { capture: true, passive: true });
  loop.lastFrameTime = win.performance.now();

  return {
    stage,
    els,
    loop,
    controls,
    ready,
    tick,
    refreshTexts,
    stopLoop: frames.stop,
    requestFrame: frames.requestFrame,
  };
}
