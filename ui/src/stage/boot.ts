// The page's start-up, in three steps: the parts made as soon as the script runs (page_parts),
// the window wired to them (window_wiring), and the stage booted once the core is ready. Each
// failure is reported as what failed: no 2D context, a core that did not load, or the boot step
// that broke. Afterwards the frame loop runs until the page closes or is disposed.

import { clampMaterial } from '../sound/materials.ts';
import { wireDock } from './controls/dock.ts';
import { pauseScene } from './controls/pause.ts';
import { wirePicker } from './controls/picker.ts';
import type { StageControls } from './controls/stage_controls.ts';
import type { PageElements } from './controls/page_elements.ts';
import { wireKeys } from './input/key_control.ts';
import { frameTick, type FrameLoop } from './loop/frame_loop.ts';
import { loadFreshScene, loadScene } from './scene/scene.ts';
import type { SessionStage } from './session/session_state.ts';
import { abandonBoot } from './boot_failure.ts';
import { createParts, type PageDeps, type PageParts } from './page_parts.ts';
import { wireWindow } from './window_wiring.ts';

export interface StagePage {
  stage: SessionStage;
  els: PageElements;
  loop: FrameLoop;
  controls: StageControls;
  /** True once the core loaded and boot ran; false when the core failed to load or boot failed. */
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
  /** Stops the frame loop and removes every listener the page put on the window. */
  dispose(): void;
}

/** A boot that broke: the step it was in, and why. */
export interface BootFailure {
  step: string;
  error: unknown;
}

/** Boot's steps in order, each named as its failure is reported. */
function bootSteps(parts: PageParts, deps: PageDeps): [string, () => void][] {
  const { stage, els, controls, frames, wired } = parts;
  const { reads, persistence, texts } = deps;
  return [
    [
      'reading the language and the current set',
      () => {
        reads.language();
        stage.currentSet = reads.currentSet();
        stage.engine.setAccent(stage.settings.accent);
      },
    ],
    [
      // Before the scene: a ball stored swinging starts at the frozen clock, its whole start lead
      // still ahead, and a Resume sets it going from where it was stored.
      'restoring the pause',
      () => {
        if (reads.paused()) pauseScene(stage);
      },
    ],
    [
      'restoring the scene',
      () => {
        const stored = reads.scene();
        if (stored === null) loadFreshScene(stage);
        else loadScene(stage, stored, false);
      },
    ],
    [
      'wiring the instrument picker',
      () => {
        wired.picker = wirePicker(
          els.materialsToggle,
          els.materialsMenu,
          {
            getMaterial: () => stage.currentMaterial,
            setMaterial(index) {
              stage.currentMaterial = clampMaterial(index);
              persistence.storeMaterial(stage.currentMaterial);
            },
            materialName: (i) => texts.material(i),
            ownSounds: () => stage.engine.ownSounds?.() ?? [],
            getSound: () => stage.currentSound,
            setSound(id) {
              stage.currentSound = id;
            },
            storeOpen: (flag) => persistence.storeMaterialsOpen(flag),
          },
          reads.materialsOpen(),
        );
      },
    ],
    ['wiring the dock', () => wireDock(stage, els, parts.refreshInfo)],
    [
      'building the menu',
      () => {
        wired.menu = deps.buildMenu?.(controls);
      },
    ],
    [
      'wiring the keys',
      () => {
        wired.keys = wireKeys({
          stage,
          els,
          doc: deps.document,
          menu: () => wired.menu,
          picker: () => wired.picker,
          afterLock: parts.refreshInfo,
          requestFrame: frames.requestFrame,
          practice: {
            get: () => controls.getPractice(),
            change(settings) {
              controls.onPracticeChange(settings);
              wired.menu?.refreshMenu();
            },
          },
        });
      },
    ],
    [
      'applying the texts',
      () => {
        parts.refreshTexts();
        stage.booted = true;
      },
    ],
    [
      'starting the frame loop',
      () => {
        parts.resize();
        frames.start();
      },
    ],
  ];
}

/** Boots the stage once the core is ready; gives the failure, or null when every step ran. */
function bootStage(parts: PageParts, deps: PageDeps): BootFailure | null {
  for (const [step, run] of bootSteps(parts, deps)) {
    try {
      run();
    } catch (error) {
      return { step, error };
    }
  }
  return null;
}

export function startPage(deps: PageDeps): StagePage | null {
  const parts = createParts(deps);
  if (!parts) {
    console.error('2D context unavailable');
    return null;
  }
  const { stage, loop, frames } = parts;
  // A failed boot ends like a core that did not load: reported, the stage left inert.
  const ready = deps.loadCore().then(
    () => {
      const failure = bootStage(parts, deps);
      if (!failure) return true;
      abandonBoot(stage, frames.stop);
      console.error(`Stage boot failed while ${failure.step}`, failure.error);
      return false;
    },
    (error: unknown) => {
      abandonBoot(stage, frames.stop);
      console.error('WASM init failed', error);
      return false;
    },
  );
  const unwire = wireWindow(deps.window, deps.document, parts);
  loop.lastFrameTime = deps.window.performance.now();

  return {
    stage,
    els: parts.els,
    loop,
    controls: parts.controls,
    ready,
    tick: (nowMs) => frameTick(stage, loop, parts.targets, nowMs),
    refreshTexts: parts.refreshTexts,
    stopLoop: frames.stop,
    requestFrame: frames.requestFrame,
    dispose() {
      frames.stop();
      unwire();
    },
  };
}
