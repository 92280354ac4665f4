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

  /** Every strike not yet handed out before the horizon: time, mark (see strike_marks), time, ... */
  beats_until(horizon: number): number[] {
    return readBeats(core(), this.handle, horizon);
  }

  /**
   * Strikes per beat (1..8) and the accent pattern, one level 0..3 a beat (silent, normal,
   * medium, strong), or null for the bar rule; from the next strike not handed out. The core
   * clamps what is out of range.
   */
  set_rhythm(subdivision: number, accents: readonly number[] | null): void {
    const levels = accents ?? [];
    let pattern = 0;
    levels.forEach((level, beat) => {
      if (beat < 12) pattern |= (level & 3) << (2 * beat);
    });
    core().wasmschedule_set_rhythm(this.handle, subdivision >>> 0, levels.length, pattern >>> 0);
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
