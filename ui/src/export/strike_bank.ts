// Every distinct strike of an export, rendered once and mixed into the track wherever it falls.
// A strike (its notes, strength, level and ring) is the same samples on whatever frame it starts,
// so each is rendered alone, at time 0, by the live engine's own recipe on a context of its own:
// the beat's rendering, its envelope, the strikes' bus and the master level, everything but the
// limiter, which runs once over the summed track. Its silent end is trimmed, a strike heard the
// same on both sides is kept once, and strikes the track has not used for a while are let go:
// a tempo trainer's every step brings strikes of a new ring.

import type { BeatNotes } from '../sound/index.ts';
import { beatKey } from '../sound/beat_notes.ts';
import type { SharedSound } from '../sound/sound_engine.ts';
import { voiceLength } from '../sound/voices.ts';
import { EXPORT_CHANNELS, type StrikeSound } from './track_mix.ts';
import { strikeEngine, renderingsMade } from './shared_sound.ts';

/** A context ends a quantum past the voice's own end, so nothing of it is cut. */
const MARGIN_FRAMES = 128;

/** The notes a strike is made of, as one key: equal keys sound alike. */
export function strikeKey(notes: BeatNotes): string {
  const { material, strong, gain, ringLength, frequencies } = notes;
  return `${material}|${strong ? 1 : 0}|${gain}|${ringLength}|${frequencies.join(',')}`;
}

/** The channels without their silent end; one when both sides are the same. */
function trimmed(channels: readonly Float32Array[]): StrikeSound {
  let end = 0;
  for (const data of channels) {
    for (let k = data.length - 1; k >= end; k--) {
      if (data[k] !== 0) {
        end = k + 1;
        break;
      }
    }
  }
  const kept = channels.map((data) => data.slice(0, end));
  const same = kept.every((data) => data.every((v, k) => v === kept[0]![k]));
  return same ? kept.slice(0, 1) : kept;
}

export class StrikeBank {
  private readonly made = new Map<string, { sound: StrikeSound; used: number }>();

  constructor(
    private readonly shared: SharedSound,
    private readonly rate: number,
  ) {}

  /** Renders every strike of `notes` not made yet. */
  async make(notes: readonly BeatNotes[]): Promise<void> {
    const missing = new Map<string, BeatNotes>();
    for (const n of notes) {
      const key = strikeKey(n);
      if (!this.made.has(key)) missing.set(key, n);
    }
    if (missing.size === 0) return;
    // The beats' renderings first, as the live engine strikes them once they are ready.
    for (const n of missing.values()) this.shared.rendered.prepare(beatKey(n, this.shared.recordings), n);
    await renderingsMade(this.shared);
    const sounds = await Promise.all([...missing.values()].map((n) => this.render(n)));
    [...missing.keys()].forEach((key, i) => this.made.set(key, { sound: sounds[i]!, used: 0 }));
  }

  /** The strike's samples, made before; `frame` is where the track strikes it. */
  sound(notes: BeatNotes, frame: number): StrikeSound {
    const entry = this.made.get(strikeKey(notes));
    if (!entry) throw new Error('a strike was mixed before it was rendered');
    entry.used = Math.max(entry.used, frame);
    return entry.sound;
  }

  /** Lets go of the strikes last struck before `frame`. */
  forget(frame: number): void {
    for (const [key, entry] of this.made) if (entry.used < frame) this.made.delete(key);
  }

  private async render(notes: BeatNotes): Promise<StrikeSound> {
    const seconds = voiceLength({ buffers: this.shared.recordings }, notes.material, notes.ringLength);
    const frames = Math.ceil(seconds * this.rate) + MARGIN_FRAMES;
    const ctx = new OfflineAudioContext(EXPORT_CHANNELS, frames, this.rate);
    const engine = strikeEngine(ctx, this.shared);
    try {
      engine.strike(notes, 0);
      const rendered = await ctx.startRendering();
      return trimmed(Array.from({ length: EXPORT_CHANNELS }, (_, c) => rendered.getChannelData(c)));
    } finally {
      engine.dispose();
    }
  }
}
