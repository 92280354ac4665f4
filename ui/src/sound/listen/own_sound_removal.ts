// Hears the player through the core: each block of the microphone goes in beside what the
// program played in the same block (on the same clock), the program's own sound is taken out,
// and the player's onsets come back as sample positions counted from the first sample fed.
// Made for the audio worklet: the core's record and its buffers live in the module's memory, and
// a call allocates nothing there.

import { unwatch, watch } from '../../core/finalizer.ts';
import type { OwnSoundExports, OwnSoundHandle } from '../../core/own_sound_exports.ts';

export type { OwnSoundExports } from '../../core/own_sound_exports.ts';

export interface PlayerOnset {
  /** The attack's first sample, counted from the first sample fed. */
  readonly position: number;
  /** The detector's strength of the attack (spectral flux per bin). */
  readonly strength: number;
}

const NONE: readonly PlayerOnset[] = Object.freeze([]);
// Onsets the module has room for per call, as many as a block of its size can complete.
const ONSET_ROOM = 16;

export class OwnSoundRemoval {
  private handle: OwnSoundHandle;
  private readonly block: number;
  private buffer: ArrayBuffer | undefined;
  private microphone = new Float32Array(0);
  private reference = new Float32Array(0);
  private onsets = new Float64Array(0);

  constructor(
    private readonly exports: OwnSoundExports,
    sampleRate: number,
  ) {
    this.handle = exports.wasmownsound_new(sampleRate);
    this.block = exports.wasmownsound_block();
    const handle = this.handle;
    watch(this, { handle, release: (h, mode) => exports.wasmownsound_free(h as OwnSoundHandle, mode) });
  }

  /**
   * Hears one stretch of the microphone, of any length; `played` is what the program played at
   * the same samples (null when it played nothing) and must be as long.
   */
  hear(microphone: Float32Array, played: Float32Array | null): readonly PlayerOnset[] {
    if (played !== null && played.length !== microphone.length) {
      throw new RangeError('what was played must be as long as what the microphone heard');
    }
    let found: PlayerOnset[] | undefined;
    for (let first = 0; first < microphone.length; first += this.block) {
      const count = Math.min(this.block, microphone.length - first);
      this.views();
      this.microphone.set(microphone.subarray(first, first + count));
      if (played !== null) this.reference.set(played.subarray(first, first + count));
      const n = this.exports.wasmownsound_hear(this.handle, count, played === null ? 0 : 1);
      // The module's memory cannot have grown during the call: it allocates nothing.
      for (let i = 0; i < n; ++i) {
        (found ??= []).push({ position: this.onsets[2 * i]!, strength: this.onsets[2 * i + 1]! });
      }
    }
    return found ?? NONE;
  }

  /** The round trip the canceller works at now, in samples. */
  get delaySamples(): number {
    return this.exports.wasmownsound_delay(this.handle);
  }

  /** Onsets taken for the program's own sound so far. */
  get refused(): number {
    return this.exports.wasmownsound_refused(this.handle);
  }

  free(): void {
    const handle = this.handle;
    this.handle = 0 as OwnSoundHandle;
    unwatch(this);
    this.exports.wasmownsound_free(handle, 0);
  }

  // Views over the module's buffers, made again when the memory grew (a grown memory's old
  // buffer is detached).
  private views(): void {
    const buffer = this.exports.memory.buffer;
    if (buffer === this.buffer) return;
    this.buffer = buffer;
    const e = this.exports;
    this.microphone = new Float32Array(buffer, e.wasmownsound_microphone(this.handle), this.block);
    this.reference = new Float32Array(buffer, e.wasmownsound_reference(this.handle), this.block);
    this.onsets = new Float64Array(buffer, e.wasmownsound_onsets(this.handle), 2 * ONSET_ROOM);
  }
}
