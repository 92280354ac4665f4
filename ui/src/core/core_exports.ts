// The metronome core's WebAssembly exports, typed. Numbers cross as f64; handles, codes and
// booleans as i32. Handles are branded so that a motion's handle cannot reach a gesture export.

export type GestureHandle = number & { readonly __brand: 'GestureHandle' };
export type MotionHandle = number & { readonly __brand: 'MotionHandle' };
export type ScheduleHandle = number & { readonly __brand: 'ScheduleHandle' };

import { ONSET_EXPORT_NAMES, type OnsetExports } from './onset_exports.ts';
import { OWN_SOUND_EXPORT_NAMES, type OwnSoundExports } from './own_sound_exports.ts';

/** 0 frees explicitly; 1 comes from a finaliser, which must never throw. */
export type ReleaseMode = 0 | 1;

export interface CoreExports extends OnsetExports, OwnSoundExports {
  readonly memory: WebAssembly.Memory;
  wasmgesture_new(
    pivotX: number,
    pivotY: number,
    length: number,
    stopDistance: number,
    minLength: number,
    maxLength: number,
    height: number,
    deleteMargin: number,
    grabRadius: number,
  ): GestureHandle;
  wasmgesture_on_down(h: GestureHandle, x: number, y: number): number;
  wasmgesture_on_move(h: GestureHandle, x: number, y: number): number;
  wasmgesture_on_up(h: GestureHandle): number;
  wasmgesture_phase(h: GestureHandle): number;
  wasmgesture_anchor_x(h: GestureHandle): number;
  wasmgesture_anchor_y(h: GestureHandle): number;
  wasmgesture_angle(h: GestureHandle): number;
  wasmgesture_bpm(h: GestureHandle): number;
  wasmgesture_delete_proximity(h: GestureHandle): number;
  wasmgesture_length(h: GestureHandle): number;
  wasmgesture_sounding(h: GestureHandle): number;
  wasmgesture_set_angle(h: GestureHandle, angle: number): void;
  wasmgesture_set_reposition(h: GestureHandle, flag: number): void;
  wasmgesture_set_tempo(h: GestureHandle, tempo: number): void;
  wasmgesture_start(h: GestureHandle): void;
  wasmgesture_free(h: GestureHandle, mode: ReleaseMode): void;
  wasmmotion_new(tempo: number, start: number, amplitude: number): MotionHandle;
  wasmmotion_angle_at(h: MotionHandle, time: number): number;
  wasmmotion_free(h: MotionHandle, mode: ReleaseMode): void;
  wasmschedule_new(tempo: number, start: number, beatsPerBar: number): ScheduleHandle;
  wasmschedule_beat_duration(h: ScheduleHandle): number;
  wasmschedule_beats_until(result: number, h: ScheduleHandle, horizon: number): void;
  wasmschedule_shift(h: ScheduleHandle, seconds: number): void;
  wasmschedule_set_rhythm(
    h: ScheduleHandle,
    subdivision: number,
    patternLength: number,
    pattern: number,
  ): void;
  wasmschedule_free(h: ScheduleHandle, mode: ReleaseMode): void;
  adjust_stack_pointer(delta: number): number;
  release_buffer(address: number, byteLength: number, alignment: number): void;
}

/** Every export the page relies on, checked once when the module loads. */
export const EXPORT_NAMES: readonly (keyof CoreExports)[] = [
  'memory',
  'wasmgesture_new',
  'wasmgesture_on_down',
  'wasmgesture_on_move',
  'wasmgesture_on_up',
  'wasmgesture_phase',
  'wasmgesture_anchor_x',
  'wasmgesture_anchor_y',
  'wasmgesture_angle',
  'wasmgesture_bpm',
  'wasmgesture_delete_proximity',
  'wasmgesture_length',
  'wasmgesture_sounding',
  'wasmgesture_set_angle',
  'wasmgesture_set_reposition',
  'wasmgesture_set_tempo',
  'wasmgesture_start',
  'wasmgesture_free',
  'wasmmotion_new',
  'wasmmotion_angle_at',
  'wasmmotion_free',
  'wasmschedule_new',
  'wasmschedule_beat_duration',
  'wasmschedule_beats_until',
  'wasmschedule_shift',
  'wasmschedule_set_rhythm',
  'wasmschedule_free',
  'adjust_stack_pointer',
  'release_buffer',
  ...ONSET_EXPORT_NAMES,
  ...OWN_SOUND_EXPORT_NAMES,
];
