// Drives the frame loop from the display's animation frames, but only while there is something
// to draw: the loop sleeps when the scene stands still and wakes at `requestFrame`, which every
// input, menu edit, resize, language change, pause and resume calls. The animation-frame source
// and the clock are handed in, so a test steps refreshes by hand.
//
// A frame's time is the animation frame's own timestamp, not the clock when its callback runs:
// a callback held up by other work on the page's thread still draws the moment its frame shows.

import { idleDemand, needsDraw, wakeStep, wantsNextFrame } from './frame_demand.ts';
import type { FrameLoop } from './frame_loop.ts';

export interface FrameSource {
  /** Performance-clock milliseconds. */
  now(): number;
  /** Calls back once at the next display refresh, with that refresh's time on the same clock. */
  requestAnimationFrame(callback: (frameMs: number) => void): unknown;
}

/** Runs one refresh at nowMs, drawing only when told; returns whether the picture moves on its own. */
export type FrameStep = (nowMs: number, draw: boolean) => boolean;

export interface FrameScheduler {
  /** Something may have changed the picture: draw it at the next display refresh. */
  requestFrame(): void;
  /** Starts the loop with a first frame (at boot). */
  start(): void;
  /** Stops it for good: only direct calls of the step draw afterwards (tests, benchmarks). */
  stop(): void;
  /** True while no refresh is pending. */
  readonly sleeping: boolean;
}

/** Events after which the picture may differ: every way the user changes the scene or the texts. */
export const WAKE_EVENTS = [
  'pointerdown',
  'pointerup',
  'pointercancel',
  'click',
  'input',
  'change',
  'keydown',
  'keyup',
] as const;

/** A step longer than this is a stall, not a display refresh. */
const LONGEST_REFRESH_MS = 100;

export function createFrameScheduler(source: FrameSource, loop: FrameLoop, step: FrameStep): FrameScheduler {
  const demand = idleDemand();
  let running = false;
  let pending = false;
  let slept = false;
  let refreshMs = 1000 / 60;

  const schedule = () => {
    if (!running || pending) return;
    pending = true;
    source.requestAnimationFrame(frame);
  };

  function frame(frameMs: number): void {
    pending = false;
    if (!running) return;
    // A source without a timestamp (or a nonsense one) leaves the frame at the clock's time.
    const now = Number.isFinite(frameMs) && frameMs > 0 ? frameMs : source.now();
    if (slept) {
      // The first frame after a sleep steps by one refresh, as it would have had the loop run on.
      const wake = wakeStep(loop.lastFrameTime, refreshMs, now);
      loop.lastFrameTime = wake.lastFrameMs;
      loop.renderer.animTime += wake.sleptSeconds;
      slept = false;
    } else {
      const interval = now - loop.lastFrameTime;
      if (interval > 0 && interval < LONGEST_REFRESH_MS) refreshMs = interval;
    }
    const draw = needsDraw(demand);
    demand.requested = false;
    demand.moving = step(now, draw) && draw;
    if (wantsNextFrame(demand, loop.lastInfoTime)) schedule();
    else slept = true;
  }

  const requestFrame = () => {
    demand.requested = true;
    demand.changedAtMs = source.now();
    schedule();
  };

  return {
    requestFrame,
    start() {
      running = true;
      requestFrame();
    },
    stop() {
      running = false;
    },
    get sleeping() {
      return !pending;
    },
  };
}

/** The callbacks of `target` whose names start with "on", each followed by a frame request. */
export function requestingFrames<T extends object>(target: T, requestFrame: () => void): T {
  const out = { ...target } as Record<string, unknown>;
  for (const [name, value] of Object.entries(target)) {
    if (!name.startsWith('on') || typeof value !== 'function') continue;
    out[name] = (...args: unknown[]) => {
      try {
        return (value as (...a: unknown[]) => unknown).apply(target, args);
      } finally {
        requestFrame();
      }
    };
  }
  return out as T;
}
