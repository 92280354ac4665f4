// The track's frames as its strikes add up, before the limiter. Only what is still to be handed
// on is held: from the next frame to be taken to the end of the longest strike added so far, so
// a long track never lies whole in memory. Almost every strike sounds the same on both sides; those
// are added once, to a sum both sides share, and the few that differ to a sum of each side's own.
// Every strike is added whole in the order it comes, so each frame sums the same strikes in the
// same order however the track is cut into chunks.

/** As the live output: two channels. */
export const EXPORT_CHANNELS = 2;

/** A strike's samples: one channel per side, or one for both. */
export type StrikeSound = readonly Float32Array[];

export class TrackMix {
  /** What both sides hear; index 0 is the track's frame `base`. */
  private both = new Float32Array(0);
  /** What each side hears besides, once a strike that differs between them has come. */
  private sides: Float32Array[] | null = null;
  private base = 0;

  /** Adds a strike starting on the track's frame `frame` (not before frames already taken). */
  add(frame: number, sound: StrikeSound): void {
    const at = frame - this.base;
    if (at < 0) throw new RangeError('a strike before the frames already handed on');
    const length = sound[0]?.length ?? 0;
    this.hold(at + length);
    if (sound.length === 1) {
      addInto(this.both, sound[0]!, at);
      return;
    }
    this.sides ??= Array.from({ length: EXPORT_CHANNELS }, () => new Float32Array(this.both.length));
    this.sides.forEach((side, c) => addInto(side, sound[c] ?? sound[0]!, at));
  }

  /** The next `length` frames of each channel, handed on into the first `length` frames of `out`
   *  (one array per channel), which it gives back: those frames take no more strikes. */
  takeInto(out: Float32Array[], length: number): Float32Array[] {
    this.hold(length);
    out.forEach((data, c) => {
      data.set(this.both.subarray(0, length));
      const side = this.sides?.[c];
      if (side) for (let k = 0; k < length; k++) data[k]! += side[k]!;
    });
    for (const data of [this.both, ...(this.sides ?? [])]) {
      data.copyWithin(0, length);
      data.fill(0, data.length - length);
    }
    this.base += length;
    return out;
  }

  private hold(frames: number): void {
    const size = this.both.length;
    if (frames <= size) return;
    const grown = Math.max(frames, size * 2, 1024);
    const larger = (data: Float32Array) => {
      const next = new Float32Array(grown);
      next.set(data);
      return next;
    };
    this.both = larger(this.both);
    this.sides = this.sides?.map(larger) ?? null;
  }
}

function addInto(to: Float32Array, from: Float32Array, at: number): void {
  for (let k = 0; k < from.length; k++) to[at + k]! += from[k]!;
}
