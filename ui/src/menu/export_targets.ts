// Where an export from the menu goes. Inside the desktop host the page asks the host, on its
// files channel, for the system's save dialog and hands it each rendered chunk; the host writes
// them with the writer the command line uses, to a temporary file renamed when complete. In a
// plain browser the page makes the WAV itself and downloads it when complete (no FLAC there).

import { framesAsBase64 } from '../export/host_export.ts';
import { downloadBlob } from './file_port.ts';
import type { TrackSink } from '../export/export_run.ts';
import { pcmBytes, wavFrameLimit, wavHeader } from '../export/wav_bytes.ts';
import { EXPORT_CHANNELS } from '../export/track_render.ts';
import { schemeFileName, SCHEME_FILE_EXTENSION } from '../store/scheme_file.ts';
import { isRecord, parseJson } from '../store/storage_access.ts';
import { replaceTexts } from './replace_texts.ts';

export type ExportFormat = 'wav16' | 'wav24' | 'flac';

/** Why a file could not be made: the host's words for the two common causes, or a line of text. */
export type TargetError = { readonly code: 'full' | 'denied' | 'other'; readonly detail: string };

export type Finished =
  { readonly ok: true; readonly name: string } | { readonly ok: false; readonly error: TargetError };

export interface ExportTarget extends TrackSink {
  /** Completes the file under its chosen name. */
  finish(): Promise<Finished>;
  /** Leaves nothing under the chosen name. */
  abandon(): Promise<void>;
}

export type Begun =
  | { readonly ok: true; readonly target: ExportTarget }
  | { readonly ok: false; readonly cancelled: true }
  | { readonly ok: false; readonly cancelled: false; readonly error: TargetError };

export interface ExportPort {
  readonly formats: readonly ExportFormat[];
  /** The most frames a file of this format can hold here, or null where the writer has no limit
   *  the page must check. */
  frameLimit(format: ExportFormat): number | null;
  begin(fileName: string, format: ExportFormat, sampleRate: number): Promise<Begun>;
}

/** A file name for a name given: the scheme file's safe name with the format's extension. */
export function soundFileName(name: string, format: ExportFormat): string {
  const base = schemeFileName(name).slice(0, -SCHEME_FILE_EXTENSION.length);
  return `${base}${format === 'flac' ? '.flac' : '.wav'}`;
}

/** Thrown by a target's write, so the run stops with the host's reason. */
export class TargetFailed extends Error {
  constructor(readonly error: TargetError) {
    super(error.detail);
  }
}

const bitsOf = (format: ExportFormat): 16 | 24 => (format === 'wav16' ? 16 : 24);

export function browserExportPort(doc: Document): ExportPort {
  return {
    formats: ['wav16', 'wav24'],
    frameLimit: (format) => wavFrameLimit(EXPORT_CHANNELS, bitsOf(format)),
    async begin(fileName, format, sampleRate) {
      const bits = bitsOf(format);
      let pieces: Uint8Array[] = [];
      let frames = 0;
      const target: ExportTarget = {
        async write(chunk) {
          pieces.push(pcmBytes(chunk.channels, bits));
          frames += chunk.channels[0]!.length;
        },
        async finish() {
          const header = wavHeader(frames, EXPORT_CHANNELS, sampleRate, bits);
          downloadBlob(doc, new Blob([header, ...pieces] as BlobPart[], { type: 'audio/wav' }), fileName);
          pieces = [];
          return { ok: true, name: fileName };
        },
        async abandon() {
          pieces = [];
        },
      };
      return { ok: true, target };
    },
  };
}

interface HostChannel {
  postMessage(message: unknown): Promise<unknown>;
}

async function ask(channel: HostChannel, message: object): Promise<Record<string, unknown>> {
  try {
    const reply = await channel.postMessage(message);
    const parsed = typeof reply === 'string' ? parseJson(reply) : null;
    if (parsed && isRecord(parsed.value)) return parsed.value;
  } catch {
    // Read as a failure below.
  }
  return { ok: false, error: 'other', detail: 'the program did not answer' };
}

function errorOf(answer: Record<string, unknown>): TargetError {
  const code = answer.error === 'full' || answer.error === 'denied' ? answer.error : 'other';
  return { code, detail: typeof answer.detail === 'string' ? answer.detail : '' };
}

export function hostExportPort(channel: HostChannel): ExportPort {
  return {
    formats: ['wav16', 'wav24', 'flac'],
    // The box tells the host no length, so a WAV cannot become RF64 here: one that would pass
    // 4 GiB is refused before it renders, as in a browser. FLAC has no such limit.
    frameLimit: (format) => (format === 'flac' ? null : wavFrameLimit(EXPORT_CHANNELS, bitsOf(format))),
    async begin(fileName, format, sampleRate) {
      const answer = await ask(channel, {
        op: 'exportBegin',
        name: fileName,
        format,
        rate: String(sampleRate),
        ...replaceTexts(),
      });
      if (answer.cancelled === true) return { ok: false, cancelled: true };
      if (answer.ok !== true) return { ok: false, cancelled: false, error: errorOf(answer) };
      const name = typeof answer.name === 'string' ? answer.name : fileName;
      const target: ExportTarget = {
        async write(chunk) {
          const data = framesAsBase64(chunk.channels, 0, chunk.channels[0]!.length);
          const written = await ask(channel, { op: 'exportChunk', data });
          if (written.ok !== true) throw new TargetFailed(errorOf(written));
        },
        async finish() {
          const done = await ask(channel, { op: 'exportDone' });
          return done.ok === true ? { ok: true, name } : { ok: false, error: errorOf(done) };
        },
        async abandon() {
          await ask(channel, { op: 'exportCancel' });
        },
      };
      return { ok: true, target };
    },
  };
}

/** The host's port when the page runs inside it, else the browser's. */
export function pageExportPort(doc: Document): ExportPort {
  const handlers = (doc.defaultView as { webkit?: { messageHandlers?: Record<string, unknown> } } | null)
    ?.webkit?.messageHandlers;
  const channel = handlers?.pendaloFiles as Partial<HostChannel> | undefined;
  return typeof channel?.postMessage === 'function'
    ? hostExportPort(channel as HostChannel)
    : browserExportPort(doc);
}
