// Why a file did not become an own sound, and the limits behind those reasons. Each reason is a
// value the page shows in the player's language; nothing is stored and nothing playing changes.

export type OwnSoundProblem =
  /** Not a WAV, FLAC, OGG or MP3 file. */
  | 'notAudio'
  /** Larger than MAX_FILE_BYTES. */
  | 'tooLarge'
  /** Longer than MAX_SECONDS before its leading silence is trimmed. */
  | 'tooLong'
  /** Nothing in it rises above its own floor. */
  | 'silent'
  /** It says it is one of the four kinds, but the decoder could not read it. */
  | 'decoder'
  /** Twelve own sounds are kept already. */
  | 'full'
  /** The browser's database would not keep it. */
  | 'notStored';

export type Prepared<T> =
  { readonly ok: true; readonly value: T } | { readonly ok: false; readonly problem: OwnSoundProblem };

/** A 30 s recording at 192 kHz in 32-bit float stereo is about 46 MB. */
export const MAX_FILE_BYTES = 64 * 1024 * 1024;
/** Room for a few seconds of silence, a count-off or a take before the sound itself. */
export const MAX_SECONDS = 30;
/** What is kept after the attack: a strike rings at most 7 s, and most sounds are short. */
export const KEPT_SECONDS = 4;
/** Own sounds kept at once, as there are balls on a stage. */
export const MAX_OWN_SOUNDS = 12;

export function refused<T>(problem: OwnSoundProblem): Prepared<T> {
  return { ok: false, problem };
}
