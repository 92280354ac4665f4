// The page's export mode inside the host: the host hands over a job (the scheme file's text, the
// length, the rate) and the page renders the track chunk by chunk, posting each piece to the
// host on its message channel as base64 of 32-bit float frames, channels interleaved. The
// host writes each piece as it comes and answers it; the page keeps only a few pieces
// unanswered, so a render faster than the writing waits instead of piling pieces up between
// the two processes. Nothing holds the whole track.

import type { ExportLength } from './export_request.ts';
import { planSource } from './export_plan.ts';
import { renderTrack } from './track_render.ts';
import { sourceFromSchemeText } from './file_source.ts';
import { base64 } from '../shared/base64.ts';

export interface HostExportJob {
  scheme: string;
  /** Null when none was given: a scene's default, a routine whole. */
  length: ExportLength | null;
  sampleRate: number;
}

/** Posts one message; what it gives back (the host's answer, a promise) settles once the host
 *  has handled the message. */
export type PostToHost = (kind: 'length' | 'chunk' | 'done' | 'error' | 'alive', text: string) => unknown;

/** Pieces posted and not yet answered, at most: enough to keep the host writing while the page
 *  renders the next. */
export const PIECES_IN_FLIGHT = 3;

/** The host gives up on a page silent for a minute; a chunk on a busy machine can take longer. */
const ALIVE_MS = 5000;

/** Frames per message: about a second, so no message is large. */
const PIECE_FRAMES = 48000;

/** Interleaved 32-bit floats of frames [from, to) as base64 (little-endian, as the page's memory). */
export function framesAsBase64(channels: readonly Float32Array[], from: number, to: number): string {
  const n = channels.length;
  const interleaved = new Float32Array((to - from) * n);
  for (let c = 0; c < n; c++) {
    const data = channels[c]!;
    for (let k = from; k < to; k++) interleaved[(k - from) * n + c] = data[k]!;
  }
  const bytes = new Uint8Array(interleaved.buffer);
  // The engine's own encoder where it has one (WebKitGTK); the display-less view's older engine
  // has none, and a binary string passed through btoa cost it twenty times as much.
  const encode = (bytes as { toBase64?: () => string }).toBase64;
  return typeof encode === 'function' ? encode.call(bytes) : base64(bytes);
}

/** The job read from what the host handed over, or null when it is no job. */
export function hostExportJob(value: unknown): HostExportJob | null {
  if (typeof value !== 'object' || value === null) return null;
  const job = value as Record<string, unknown>;
  const length = job.length as Record<string, unknown> | null;
  if (typeof job.scheme !== 'string' || typeof job.sampleRate !== 'number' || !length) return null;
  if (Object.keys(length).length === 0)
    return { scheme: job.scheme, sampleRate: job.sampleRate, length: null };
  if (typeof length.bars === 'number')
    return { scheme: job.scheme, sampleRate: job.sampleRate, length: { bars: length.bars } };
  if (typeof length.seconds === 'number')
    return { scheme: job.scheme, sampleRate: job.sampleRate, length: { seconds: length.seconds } };
  return null;
}

export async function runHostExport(job: HostExportJob, post: PostToHost): Promise<void> {
  const alive = setInterval(() => post('alive', ''), ALIVE_MS);
  try {
    const source = sourceFromSchemeText(job.scheme);
    if (!source.ok) return void post('error', source.message);
    const planned = await planSource(source.value, job.length, job.sampleRate);
    if (!planned.ok) return void post('error', planned.message);
    // The whole length first: the host picks the file's layout by it and shows progress.
    post('length', String(planned.plan.frames));
    const unanswered: Promise<unknown>[] = [];
    for await (const chunk of renderTrack(planned.plan)) {
      const frames = chunk.channels[0]!.length;
      for (let from = 0; from < frames; from += PIECE_FRAMES) {
        if (unanswered.length >= PIECES_IN_FLIGHT) await unanswered.shift();
        const answer = Promise.resolve(
          post('chunk', framesAsBase64(chunk.channels, from, Math.min(frames, from + PIECE_FRAMES))),
        );
        // A refusal is met where the answer is awaited; later ones are not left unhandled.
        answer.catch(() => undefined);
        unanswered.push(answer);
      }
    }
    await Promise.all(unanswered);
    post('done', '');
  } catch (error) {
    post('error', `the track could not be rendered: ${String(error)}`);
  } finally {
    clearInterval(alive);
  }
}
