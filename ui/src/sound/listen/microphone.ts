// The microphone as the detector needs it: the raw signal, none of the browser's echo
// cancellation, noise suppression or automatic gain (they smear attacks and change levels).

export const RAW_AUDIO: MediaTrackConstraints = {
  echoCancellation: false,
  noiseSuppression: false,
  autoGainControl: false,
};

/** Why the microphone did not open: none to ask for, the player or the host said no, or it failed. */
export type MicrophoneFailure = 'unavailable' | 'denied' | 'failed';

export type MicrophoneResult = { ok: true; stream: MediaStream } | { ok: false; failure: MicrophoneFailure };

export async function openMicrophone(media: MediaDevices | undefined): Promise<MicrophoneResult> {
  if (!media || typeof media.getUserMedia !== 'function') return { ok: false, failure: 'unavailable' };
  try {
    const stream = await media.getUserMedia({ audio: RAW_AUDIO, video: false });
    if (stream.getAudioTracks().length === 0) {
      closeMicrophone(stream);
      return { ok: false, failure: 'unavailable' };
    }
    return { ok: true, stream };
  } catch (error) {
    const name = (error as { name?: unknown } | null)?.name;
    if (name === 'NotAllowedError' || name === 'SecurityError') return { ok: false, failure: 'denied' };
    if (name === 'NotFoundError' || name === 'OverconstrainedError')
      return { ok: false, failure: 'unavailable' };
    return { ok: false, failure: 'failed' };
  }
}

/** Stops every track, so the system's indicator goes out with ours. */
export function closeMicrophone(stream: MediaStream): void {
  for (const track of stream.getTracks()) track.stop();
}
