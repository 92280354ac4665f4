// An export run inside the program: the plan's chunks rendered one after the other and handed
// to a sink (the host's writer, or a file made in the page), with the share done and the time
// left after each, and a stop between chunks when the player cancels. Between chunks the page
// gets its turn, so its frames and the live sound's scheduling are never held up for longer than
// one chunk's set-up. Clocks and the pause are handed in.

import { renderTrack, type ExportPlan, type RenderedChunk } from './track_render.ts';

/** Short chunks keep the progress moving and the page's turns frequent: a second of twelve
 *  balls with subdivisions mixes in a few tens of milliseconds. */
export const DIALOG_CHUNK_SECONDS = 1;

export interface ExportProgress {
  /** Frames rendered, of `frames`. */
  readonly done: number;
  readonly frames: number;
  /** Seconds still to go at the pace so far; null before the first chunk is done. */
  readonly secondsLeft: number | null;
}

export interface TrackSink {
  /** Takes a chunk; an error stops the run with its message. */
  write(chunk: RenderedChunk): Promise<void>;
}

export interface RunHooks {
  /** Milliseconds, any origin. */
  now(): number;
  /** Lets the page run before the next chunk. */
  pause(): Promise<void>;
  progress(progress: ExportProgress): void;
  cancelled(): boolean;
}

export type RunOutcome = 'done' | 'cancelled';

/** Seconds left at the pace so far. */
export function timeLeft(done: number, frames: number, elapsedMs: number): number | null {
  if (!(done > 0) || !(elapsedMs >= 0)) return null;
  return ((frames - done) / done) * (elapsedMs / 1000);
}

export async function runExport(
  plan: ExportPlan,
  sink: TrackSink,
  hooks: RunHooks,
  chunkSeconds = DIALOG_CHUNK_SECONDS,
): Promise<RunOutcome> {
  const started = hooks.now();
  hooks.progress({ done: 0, frames: plan.frames, secondsLeft: null });
  const chunks = renderTrack(plan, chunkSeconds);
  for (;;) {
    await hooks.pause();
    if (hooks.cancelled()) {
      await chunks.return(undefined);
      return 'cancelled';
    }
    const next = await chunks.next();
    if (next.done) return 'done';
    const chunk = next.value;
    await sink.write(chunk);
    const done = chunk.from + chunk.channels[0]!.length;
    hooks.progress({
      done,
      frames: plan.frames,
      secondsLeft: timeLeft(done, plan.frames, hooks.now() - started),
    });
  }
}
