// The undamped swing of one sounding pendulum, living in the core. The stage drops motions
// without freeing them; the finaliser releases them.

import type { MotionHandle } from './core_exports.ts';
import { unwatch, watch } from './finalizer.ts';
import { core } from './init_core.ts';

const release = (handle: number, mode: 1) => core().wasmmotion_free(handle as MotionHandle, mode);

export class WasmMotion {
  private handle: MotionHandle;

  constructor(tempo: number, start: number, amplitude: number) {
    this.handle = core().wasmmotion_new(tempo, start, amplitude);
    watch(this, { handle: this.handle, release });
  }

  angle_at(time: number): number {
    return core().wasmmotion_angle_at(this.handle, time);
  }

  free(): void {
    const handle = this.handle;
    this.handle = 0 as MotionHandle;
    unwatch(this);
    core().wasmmotion_free(handle, 0);
  }
}
