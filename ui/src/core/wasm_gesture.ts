// The gesture state machine of one pendulum, living in the core.

import type { GestureHandle } from './core_exports.ts';
import { unwatch, watch } from './finalizer.ts';
import { core } from './init_core.ts';

/** Event codes returned by on_down, on_move and on_up. */
export const GestureEvent = {
  None: 0,
  Grabbed: 1,
  Pulled: 2,
  Released: 3,
  Started: 4,
  Stopped: 5,
  DeleteArmed: 6,
  DeleteDisarmed: 7,
  Deleted: 8,
} as const;
export type GestureEvent = (typeof GestureEvent)[keyof typeof GestureEvent];

export const GesturePhase = {
  Resting: 0,
  Pressed: 1,
  Pulling: 2,
  Swinging: 3,
  HeldSwinging: 4,
  Caught: 5,
  Deleting: 6,
} as const;
export type GesturePhase = (typeof GesturePhase)[keyof typeof GesturePhase];

const release = (handle: number, mode: 1) => core().wasmgesture_free(handle as GestureHandle, mode);

export class WasmGesture {
  private handle: GestureHandle;

  constructor(
    pivotX: number,
    pivotY: number,
    length: number,
    stopDistance: number,
    minLength: number,
    maxLength: number,
    height: number,
    deleteMargin: number,
    grabRadius: number,
  ) {
    this.handle = core().wasmgesture_new(
      pivotX,
      pivotY,
      length,
      stopDistance,
      minLength,
      maxLength,
      height,
      deleteMargin,
      grabRadius,
    );
    watch(this, { handle: this.handle, release });
  }

  get anchor_x(): number {
    return core().wasmgesture_anchor_x(this.handle);
  }
  get anchor_y(): number {
    return core().wasmgesture_anchor_y(this.handle);
  }
  get angle(): number {
    return core().wasmgesture_angle(this.handle);
  }
  get bpm(): number {
    return core().wasmgesture_bpm(this.handle);
  }
  get delete_proximity(): number {
    return core().wasmgesture_delete_proximity(this.handle);
  }
  get length(): number {
    return core().wasmgesture_length(this.handle);
  }
  get phase(): GesturePhase {
    return core().wasmgesture_phase(this.handle) as GesturePhase;
  }
  get sounding(): boolean {
    return core().wasmgesture_sounding(this.handle) !== 0;
  }

  on_down(x: number, y: number): GestureEvent {
    return core().wasmgesture_on_down(this.handle, x, y) as GestureEvent;
  }
  on_move(x: number, y: number): GestureEvent {
    return core().wasmgesture_on_move(this.handle, x, y) as GestureEvent;
  }
  on_up(): GestureEvent {
    return core().wasmgesture_on_up(this.handle) as GestureEvent;
  }
  set_angle(angle: number): void {
    core().wasmgesture_set_angle(this.handle, angle);
  }
  set_reposition(flag: boolean | number): void {
    core().wasmgesture_set_reposition(this.handle, flag ? 1 : 0);
  }
  set_tempo(tempo: number): void {
    core().wasmgesture_set_tempo(this.handle, tempo);
  }
  start(): void {
    core().wasmgesture_start(this.handle);
  }

  free(): void {
    const handle = this.handle;
    this.handle = 0 as GestureHandle;
    unwatch(this);
    core().wasmgesture_free(handle, 0);
  }
}
