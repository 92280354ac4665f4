// The engine's audio context with its rest carried out: the scene clock read through it, the
// context suspended once the quiet has lasted (context_rest decides), and woken again with the
// scheduler that stops while it rests. Only a live context rests: `live` is null for an offline
// one, which runs when its renderer says so.

import * as policy from './context_rest.ts';
import type { OutputReading } from './heard_clock.ts';
import type { Ticker } from './ticker.ts';

type Needs = Omit<policy.ContextNeeds, 'sceneTime' | 'running'>;

export interface RestingContextOptions {
  ctx: BaseAudioContext;
  live: AudioContext | null;
  /** Wall-clock ms, as the frame clock reads it. */
  wallClock: () => number;
  /** Quiet ms before the context rests; Infinity never. */
  graceMs: number;
  /** The scheduler, stopped while the context rests. */
  ticker: Ticker;
  step: () => void;
}

/** Seconds of running after a wake within which its output may still burst. */
const WAKE_SETTLE = 0.5;
/** Wakes remembered for mapping recorded audio back onto the scene clock: the latest ones. */
const WAKES_KEPT = 64;

export class RestingContext {
  private state = policy.awakeRest();
  /** From each context time on, the offset that held: one entry per wake, oldest first. */
  private readonly wakes: { contextTime: number; offset: number }[] = [];
  /** The offset of the last wake forgotten, for audio from before the oldest one kept. */
  private olderOffset = 0;

  constructor(private readonly options: RestingContextOptions) {}

  /** The scene clock. */
  now(): number {
    return policy.sceneTime(this.state, this.options.ctx.currentTime, this.options.wallClock());
  }

  /** A scene time on the context's clock, where sources are placed. */
  toContextTime(time: number): number {
    return policy.toContextTime(this.state, time);
  }

  /** The scene time at which audio the context rendered at `contextTime` was meant to sound. */
  sceneTimeAt(contextTime: number): number {
    let offset = this.olderOffset;
    for (const wake of this.wakes) if (wake.contextTime <= contextTime) offset = wake.offset;
    return contextTime + offset;
  }

  /**
   * True from a wake until the context has run for a while: an output that starts again may fill
   * its buffers in bursts (a sound server's stream) before it settles into its usual pace.
   */
  get waking(): boolean {
    const last = this.wakes[this.wakes.length - 1];
    return (
      last !== undefined && !this.resting && !(this.options.ctx.currentTime - last.contextTime >= WAKE_SETTLE)
    );
  }

  get resting(): boolean {
    return policy.isResting(this.state);
  }

  /** The output's timing moved onto the scene clock. */
  onSceneClock(reading: OutputReading): OutputReading {
    return policy.onSceneClock(reading, this.now() - this.options.ctx.currentTime);
  }

  /** Called at every scheduler step: puts the context to rest once the quiet has lasted. */
  consider(needs: Needs): void {
    const { ctx, live, graceMs, wallClock } = this.options;
    if (!live || !(graceMs < Infinity)) return;
    const nowMs = wallClock();
    const needed = policy.contextNeeded({
      ...needs,
      sceneTime: this.now(),
      running: ctx.state === 'running',
    });
    this.state = policy.noteNeed(this.state, needed, nowMs);
    if (!policy.shouldRest(this.state, nowMs, graceMs)) return;
    this.state = policy.putToRest(this.state, nowMs);
    this.options.ticker.stop();
    void live.suspend().catch(() => this.wake());
  }

  /**
   * Sound or input is coming: the quiet starts over, and a resting context wakes with its
   * scheduler. Gives true when it was resting: the caller asks the context to run.
   */
  wake(): boolean {
    const nowMs = this.options.wallClock();
    if (!this.resting) {
      this.state = policy.noteNeed(this.state, true, nowMs);
      return false;
    }
    this.state = policy.wakeUp(this.state, nowMs);
    this.wakes.push({ contextTime: this.options.ctx.currentTime, offset: this.state.offset });
    if (this.wakes.length > WAKES_KEPT) this.olderOffset = this.wakes.shift()!.offset;
    this.options.ticker.start(this.options.step);
    return true;
  }
}
