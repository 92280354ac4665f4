// A track rendered chunk by chunk: its strikes read in order (track_strikes), each distinct strike
// rendered once by the live engine's recipe (strike_bank) and added where it falls (track_mix),
// then the live limiter's own kernel run once over the whole track, as the live limiter runs
// between the master and the device. A long track is never held whole, and a chunk's frames are
// the same however the track is cut. Every swinging ball's beat 0 lies on frame 0 of the track
// (after a count-in, when one is set); rings past the end are faded out over the last 5 ms.

import { createLimiterKernel } from '../sound/limiter_kernel.ts';
import { limiterDelay, limiterSettings } from '../sound/limiter_worklet.ts';
import type { SharedSound } from '../sound/sound_engine.ts';
import type { StageLayout } from '../stage/scene/layout.ts';
import type { ExportSource } from './export_request.ts';
import { StrikeBank } from './strike_bank.ts';
import { EXPORT_CHANNELS, TrackMix } from './track_mix.ts';
import { TrackStrikes } from './track_strikes.ts';

export { EXPORT_CHANNELS };

/** Rings past the end are faded over this long, never cut. */
export const END_FADE = 0.005;
/** A chunk's own length: long enough that a chunk's set-up costs little beside its frames. */
export const CHUNK_SECONDS = 10;
/** Strikes not struck for this long are let go (and rendered again should they come back). */
const FORGET_AFTER = 30;

export interface ExportPlan {
  readonly sampleRate: number;
  /** Frames of the track. */
  readonly frames: number;
  /** What plays, its lengths set: the track's frame 0 is its first part's count-in or beat 0. */
  readonly source: ExportSource;
  readonly layout: StageLayout;
  /** The recordings and the beats' renderings every strike is made from. */
  readonly shared: SharedSound;
  /** Where the gap trainer's random rests are drawn from. */
  readonly seed: number;
}

export interface RenderedChunk {
  /** The track's frame this chunk starts on. */
  readonly from: number;
  /** One array per channel, all of one length; they hold this chunk only until the next is
   *  asked for (the render uses the same memory for every chunk). */
  readonly channels: Float32Array[];
}

/** Fades the frames before the track's end (`end`, counted from the chunk's start) to silence. */
function fadeEnd(channels: Float32Array[], end: number, fade: number): void {
  for (const data of channels) {
    for (let k = Math.max(0, end - fade); k < Math.min(end, data.length); k++)
      data[k]! *= (end - k - 1) / fade;
  }
}

/**
 * The track, chunk after chunk, each of about `chunkSeconds`. Every chunk is mixed, limited and
 * handed on in the same two buffers: a long export at many times real time would otherwise
 * leave the page's collector behind by hundreds of megabytes.
 */
export async function* renderTrack(
  plan: ExportPlan,
  chunkSeconds = CHUNK_SECONDS,
): AsyncGenerator<RenderedChunk> {
  const { sampleRate: rate, frames } = plan;
  const chunk = Math.max(1, Math.min(frames, Math.round(chunkSeconds * rate)));
  const limiter = createLimiterKernel(limiterSettings(rate, EXPORT_CHANNELS));
  // The limiter's output is its input this many frames late: frame k of the track leaves it
  // once frame k + delay has gone in.
  const delay = Math.round(limiterDelay(rate) * rate);
  const fade = Math.round(END_FADE * rate);
  const strikes = new TrackStrikes(plan.source, rate, frames, plan.layout, plan.seed);
  const bank = new StrikeBank(plan.shared, rate);
  const mix = new TrackMix();
  const buffers = () => Array.from({ length: EXPORT_CHANNELS }, () => new Float32Array(chunk + delay));
  const [raw, out] = [buffers(), buffers()];
  try {
    for (let from = 0; from < frames; from += chunk) {
      const length = Math.min(chunk, frames - from);
      // The last chunk also lets out the frames still in the limiter's look-ahead.
      const fed = from + length >= frames ? length + delay : length;
      const due = strikes.take(from + fed);
      await bank.make(due.map((s) => s.notes));
      for (const s of due) mix.add(s.frame, bank.sound(s.notes, s.frame));
      const mixed = mix.takeInto(raw, fed).map((data) => data.subarray(0, fed));
      const limited = out.map((data) => data.subarray(0, fed));
      limiter.process(mixed, limited);
      // The limiter's first frames are its empty look-ahead, before the track's frame 0.
      const first = Math.max(0, from - delay);
      const kept = limited.map((data) => data.subarray(first - (from - delay)));
      fadeEnd(kept, frames - first, fade);
      bank.forget(from - FORGET_AFTER * rate);
      yield { from: first, channels: kept };
    }
  } finally {
    strikes.close();
  }
}
