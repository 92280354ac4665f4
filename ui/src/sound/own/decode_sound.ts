// A file's bytes to an own sound: refused by size and signature before the decoder sees it,
// decoded by the page's own decoder (at the context's rate), then prepared.

import { audioKind } from './audio_kind.ts';
import { MAX_FILE_BYTES, refused, type Prepared } from './own_sound_problem.ts';
import { prepareSound, type OwnRecording, type PitchChoice } from './prepare_sound.ts';

export async function decodeSound(
  ctx: BaseAudioContext,
  bytes: ArrayBuffer,
  pitch: PitchChoice,
): Promise<Prepared<OwnRecording>> {
  if (bytes.byteLength > MAX_FILE_BYTES) return refused('tooLarge');
  if (audioKind(new Uint8Array(bytes, 0, Math.min(16, bytes.byteLength))) === null)
    return refused('notAudio');
  let decoded: AudioBuffer;
  try {
    // The decoder detaches what it is given: the caller's bytes stay whole.
    decoded = await ctx.decodeAudioData(bytes.slice(0));
  } catch {
    return refused('decoder');
  }
  const channels = Array.from({ length: decoded.numberOfChannels }, (_, c) => decoded.getChannelData(c));
  return prepareSound(channels, decoded.sampleRate, pitch);
}
