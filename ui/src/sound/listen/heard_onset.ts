// What listening hands on: the moments the microphone heard the player strike, on the audio
// context's clock, and the edges of a take. The measured round trip (output to speaker to
// microphone to detector) is already taken off, so a player exactly on the beat they hear gives
// `time` equal to the scheduled time of that strike, whatever the machine's delays.

export interface HeardOnset {
  /** Audio-context seconds, round trip taken off: comparable with a strike's scheduled time. */
  readonly time: number;
  /** The detector's strength of the attack (spectral flux per bin): larger is a harder hit. */
  readonly strength: number;
}

/** Where listening reports to; the report's side implements it. */
export interface ListenEvents {
  /** Listen was turned on (and calibrated) at this audio-context time. */
  takeStarted(at: number): void;
  /** Onsets heard since the last call, oldest first. */
  heard(onsets: readonly HeardOnset[]): void;
  /** Listen was turned off, or the microphone went away, at this audio-context time. */
  takeEnded(at: number): void;
}
