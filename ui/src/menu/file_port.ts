// Where scheme files go and come from. Inside the desktop host the page asks the host, on its
// one files channel, to show the system's file dialogs and to read or write the file (the page
// cannot reach the disk); in a plain browser a save is a download and an open takes a file from
// a file picker. Every answer is checked here: the rest of the page sees only these records.

import { SCHEME_FILE_EXTENSION, SCHEME_FILE_MAX_BYTES, SCHEME_FILE_TYPE } from '../store/scheme_file.ts';
import { isRecord, parseJson } from '../store/storage_access.ts';
import { replaceTexts } from './replace_texts.ts';

export type SaveError = 'full' | 'denied' | 'other';
export type SaveOutcome =
  | { readonly ok: true; readonly name: string }
  | { readonly ok: false; readonly cancelled: true }
  | { readonly ok: false; readonly cancelled: false; readonly error: SaveError };

export type ReadError = 'tooLarge' | 'unreadable';
/** A file as it came: its text, or why it could not be read. */
export type ArrivedFile =
  { readonly name: string; readonly text: string } | { readonly name: string; readonly error: ReadError };

export interface FilePort {
  save(fileName: string, text: string): Promise<SaveOutcome>;
  /** The chosen file, or null when the player cancelled. */
  open(): Promise<ArrivedFile | null>;
  /** Files handed to the program from outside (its command line, a later launch), as they come. */
  listen(handler: (file: ArrivedFile) => void): void;
}

/** The host's channel: a handler whose postMessage answers with a promise. */
interface HostChannel {
  postMessage(message: unknown): Promise<unknown>;
}

/** The event the host raises in the page when a file was handed to it. */
export const HOST_FILES_EVENT = 'pendalo-files';
const HOST_FILES_CHANNEL = 'pendaloFiles';

function hostChannel(win: Window): HostChannel | null {
  const handlers = (win as { webkit?: { messageHandlers?: Record<string, unknown> } }).webkit
    ?.messageHandlers;
  const channel = handlers?.[HOST_FILES_CHANNEL] as Partial<HostChannel> | undefined;
  return typeof channel?.postMessage === 'function' ? (channel as HostChannel) : null;
}

/** The host answers with a JSON text; anything else reads as no answer. */
function answerOf(reply: unknown): Record<string, unknown> | null {
  const parsed = typeof reply === 'string' ? parseJson(reply) : null;
  return parsed && isRecord(parsed.value) ? parsed.value : null;
}

const saveErrors: readonly SaveError[] = ['full', 'denied', 'other'];
const readErrors: readonly ReadError[] = ['tooLarge', 'unreadable'];

function arrivedFrom(value: unknown): ArrivedFile | null {
  if (!isRecord(value) || typeof value.name !== 'string') return null;
  if (typeof value.text === 'string') return { name: value.name, text: value.text };
  const error = readErrors.find((e) => e === value.error) ?? 'unreadable';
  return { name: value.name, error };
}

async function ask(channel: HostChannel, message: object): Promise<Record<string, unknown> | null> {
  try {
    return answerOf(await channel.postMessage(message));
  } catch {
    return null;
  }
}

export function hostFilePort(win: Window, channel: HostChannel): FilePort {
  return {
    async save(fileName, text) {
      const answer = await ask(channel, { op: 'save', name: fileName, text, ...replaceTexts() });
      if (answer?.ok === true && typeof answer.name === 'string') return { ok: true, name: answer.name };
      if (answer?.cancelled === true) return { ok: false, cancelled: true };
      const error = saveErrors.find((e) => e === answer?.error) ?? 'other';
      return { ok: false, cancelled: false, error };
    },
    async open() {
      const answer = await ask(channel, { op: 'open' });
      if (!answer) return { name: '', error: 'unreadable' };
      if (answer.cancelled === true) return null;
      return arrivedFrom(answer) ?? { name: '', error: 'unreadable' };
    },
    listen(handler) {
      // Files given at start wait in the host until the page asks; later ones are announced.
      const collect = async () => {
        const answer = await ask(channel, { op: 'pending' });
        const files = Array.isArray(answer?.files) ? answer.files : [];
        for (const value of files) {
          const file = arrivedFrom(value);
          if (file) handler(file);
        }
      };
      win.addEventListener(HOST_FILES_EVENT, () => void collect());
      void collect();
    },
  };
}

/** Hands the data to the browser as a download under `fileName`. */
export function downloadBlob(doc: Document, blob: Blob, fileName: string): void {
  const url = URL.createObjectURL(blob);
  const link = doc.createElement('a');
  link.href = url;
  link.download = fileName;
  link.hidden = true;
  doc.body.append(link);
  link.click();
  link.remove();
  // The download has taken the data by the next task; the URL is no longer needed then.
  setTimeout(() => URL.revokeObjectURL(url), 0);
}

export function browserFilePort(doc: Document): FilePort {
  return {
    async save(fileName, text) {
      const type = fileName.toLowerCase().endsWith('.csv') ? 'text/csv' : SCHEME_FILE_TYPE;
      downloadBlob(doc, new Blob([text], { type }), fileName);
      return { ok: true, name: fileName };
    },
    open() {
      return new Promise((resolve) => {
        const input = doc.createElement('input');
        input.type = 'file';
        input.accept = `${SCHEME_FILE_EXTENSION},${SCHEME_FILE_TYPE},application/json`;
        input.addEventListener('cancel', () => resolve(null));
        input.addEventListener('change', () => {
          const file = input.files?.[0];
          if (!file) return resolve(null);
          if (file.size > SCHEME_FILE_MAX_BYTES) return resolve({ name: file.name, error: 'tooLarge' });
          file.text().then(
            (text) => resolve({ name: file.name, text }),
            () => resolve({ name: file.name, error: 'unreadable' }),
          );
        });
        input.click();
      });
    },
    listen() {
      // A browser hands the page no files from outside.
    },
  };
}

/** The host's port when the page runs inside it, else the browser's. */
export function pageFilePort(doc: Document): FilePort {
  const win = doc.defaultView;
  const channel = win ? hostChannel(win) : null;
  return win && channel ? hostFilePort(win, channel) : browserFilePort(doc);
}
