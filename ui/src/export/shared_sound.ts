// The recordings, the noise burst and the beats' renderings of one export, made once at the
// file's rate and shared by the engine every strike is rendered with, so a strike rendered again
// (after the track let it go) is the very same samples.

import {
  createNoise,
  decodeRecordings,
  handTicker,
  RENDERED_BYTES,
  RenderedBeats,
  renderBeat,
} from '../sound/index.ts';
import { SoundEngine, type SharedSound } from '../sound/sound_engine.ts';
import { withOwnSounds, type OwnSound } from '../sound/own/own_sounds.ts';

/** The noise burst is random once per export, the same in every chunk. */
function seeded(seed: number): () => number {
  let state = seed >>> 0;
  return () => {
    state = (state + 0x6d2b79f5) >>> 0;
    let t = state;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 2 ** 32;
  };
}

/** `own`: the player's own sounds by slot, played as the live engine plays them. */
export async function shareSound(
  sampleRate: number,
  own: readonly (OwnSound | null)[] = [],
): Promise<SharedSound> {
  const base = new OfflineAudioContext(1, 1, sampleRate);
  const recordings = [...(await decodeRecordings(base)), ...withOwnSounds(base, own).buffers];
  const noise = createNoise(base, seeded(1));
  const rendered = new RenderedBeats(
    (notes) => renderBeat({ noise, buffers: recordings, sampleRate }, notes),
    RENDERED_BYTES,
  );
  return { recordings, noise, rendered };
}

/** An engine for one strike's context, on the export's shared sound, its scheduler stepped by
 *  hand; its master goes to the destination unlimited (the summed track is limited as a whole). */
export function strikeEngine(ctx: BaseAudioContext, shared: SharedSound): SoundEngine {
  return new SoundEngine({
    context: ctx,
    ticker: handTicker(),
    shared,
    output: null,
    masterBus: { direct: true },
  });
}

/** Waits until every rendering asked for is made (or failed and plays live), at most `limitMs`. */
export async function renderingsMade(shared: SharedSound, limitMs = 60_000): Promise<void> {
  const until = Date.now() + limitMs;
  while (shared.rendered.busy && Date.now() < until) await new Promise((r) => setTimeout(r, 5));
}
