// The microphone opened and heard: the host told first (it grants the microphone only while
// Listen is on), the raw signal into the listening worklet beside the program's own output, the
// onsets handed on as they come, and everything let go again when the session closes or the
// microphone goes away.

import { createListenNode, type ListenMessage } from './listen_worklet.ts';
import type { RawOnset } from './listen_kernel.ts';
import { closeMicrophone, openMicrophone, type MicrophoneFailure } from './microphone.ts';
import type { SayListening } from './host_listen_channel.ts';

export interface ListenDeps {
  ctx: AudioContext;
  /** Feeds what goes to the device into input `input` of `node`; returns the disconnection. */
  tapOutput(node: AudioNode, input: number): () => void;
  /** The core module's bytes, for the worklet's own instance. */
  coreModule(): Promise<ArrayBuffer>;
  media: MediaDevices | undefined;
  sayListening: SayListening;
}

export interface ListenHandlers {
  onsets(onsets: readonly RawOnset[]): void;
  /** The microphone went away, or the detector stopped, at this audio-context time. */
  lost(at: number): void;
}

export interface ListenSession {
  /** Audio-context time at which the microphone began to be heard. */
  readonly openedAt: number;
  /** Lets the microphone go and tells the host; a second call does nothing. */
  close(): void;
}

export type ListenFailure = MicrophoneFailure | 'noWorklet';

export type ListenResult = { ok: true; session: ListenSession } | { ok: false; failure: ListenFailure };

export async function openListening(deps: ListenDeps, handlers: ListenHandlers): Promise<ListenResult> {
  const { ctx } = deps;
  await deps.sayListening(true);
  const microphone = await openMicrophone(deps.media);
  if (!microphone.ok) {
    void deps.sayListening(false);
    return microphone;
  }
  const stream = microphone.stream;
  let node: AudioWorkletNode | null = null;
  try {
    node = await createListenNode(ctx, await deps.coreModule());
  } catch {
    node = null;
  }
  if (!node) {
    closeMicrophone(stream);
    void deps.sayListening(false);
    return { ok: false, failure: 'noWorklet' };
  }
  const worklet = node;
  const source = ctx.createMediaStreamSource(stream);
  source.connect(worklet, 0, 0);
  const untap = deps.tapOutput(worklet, 1);
  // The worklet's output is silence; joined to the destination it is rendered every quantum.
  worklet.connect(ctx.destination);

  let open = true;
  const close = (): void => {
    if (!open) return;
    open = false;
    worklet.port.onmessage = null;
    worklet.port.postMessage('close');
    untap();
    source.disconnect();
    worklet.disconnect();
    for (const track of stream.getTracks()) track.removeEventListener('ended', onEnded);
    closeMicrophone(stream);
    void deps.sayListening(false);
  };
  const lose = (): void => {
    if (!open) return;
    close();
    handlers.lost(ctx.currentTime);
  };
  const onEnded = (): void => lose();
  for (const track of stream.getTracks()) track.addEventListener('ended', onEnded);
  worklet.port.onmessage = (event: MessageEvent<ListenMessage>) => {
    const message = event.data;
    if ('onsets' in message) handlers.onsets(message.onsets);
    else lose();
  };
  return { ok: true, session: { openedAt: ctx.currentTime, close } };
}
