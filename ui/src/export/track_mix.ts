// The track's frames as its strikes add up, before the limiter. Only what is still to be handed
// on is held: from the next frame to be taken to the end of the longest strike added so far, so
// a long track never lies whole in memory. Every strike is added whole in the order it comes, so
// each frame sums the same strikes in the same order however the track is cut into chunks.

import type { StrikeSound } from './strike_bank.ts';

/** As the live output: two channels. */
export const EXPORT_CHANNELS = 2;

export class TrackMix {
  private channels: Float32Array[] = [];
  /** The track's frame held at index 0. */
  private base = 0;

  /** Adds a strike starting on the track's frame `frame` (not before frames already taken). */
  add(frame: number, sound: StrikeSound): void {
    const at = frame - this.base;
    if (at < 0) throw new RangeError('a strike before the frames already handed on');
    const length = sound[0]?.length ?? 0;
    this.hold(at + length);
    for (let c = 0; c < EXPORT_CHANNELS; c++) {
      const to = this.channels[c]!;
      const from = sound[c] ?? sound[0]!;
      for (let k = 0; k < length; k++) to[at + k]! += from[k]!;
    }
  }

  /** The next `length` frames, handed on: they take no more strikes. */
  take(length: number): Float32Array[] {
    this.hold(length);
    const out = this.channels.map((data) => data.slice(0, length));
    for (const data of this.channels) {
      data.copyWithin(0, length);
      data.fill(0, data.length - length);
    }
    this.base += length;
    return out;
  }

  /** Frames held: what is still to be taken, as far as strikes reach. */
  get held(): number {
    return this.channels[0]?.length ?? 0;
  }

  private hold(frames: number): void {
    const size = this.channels[0]?.length ?? 0;
    if (frames <= size) return;
    const grown = Math.max(frames, size * 2, 1024);
    this.channels = Array.from({ length: EXPORT_CHANNELS }, (_, c) => {
      const data = new Float32Array(grown);
      if (this.channels[c]) data.set(this.channels[c]!);
      return data;
    });
  }
}
