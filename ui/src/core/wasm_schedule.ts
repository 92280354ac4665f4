// The beat times of one sounding pendulum, living in the core.

import type { ScheduleHandle } from './core_exports.ts';
import { unwatch, watch } from './finalizer.ts';
import { core } from './init_core.ts';
import { readBeats } from './read_beats.ts';

const release = (handle: number, mode: 1) => core().wasmschedule_free(handle as ScheduleHandle, mode);

export class WasmSchedule {
  private handle: ScheduleHandle;

  constructor(tempo: number, start: number, beatsPerBar: number) {
    this.handle = core().wasmschedule_new(tempo, start, beatsPerBar >>> 0);
    watch(this, { handle: this.handle, release });
  }

  get beat_duration(): number {
    return core().wasmschedule_beat_duration(this.handle);
  }

  /** Every beat not yet handed out before the horizon: time, accent (1 or 0), time, ... */
  beats_until(horizon: number): number[] {
    return readBeats(core(), this.handle, horizon);
  }

  shift(seconds: number): void {
    core().wasmschedule_shift(this.handle, seconds);
  }

  free(): void {
    const handle = this.handle;
    this.handle = 0 as ScheduleHandle;
    unwatch(this);
    core().wasmschedule_free(handle, 0);
  }
}
