export {
  SoundEngine,
  ringLength,
  MASTER_LEVEL,
  RENDERED_BYTES,
  LOOK_AHEAD,
  TICK_MS,
  type BeatSchedule,
  type SoundEngineOptions,
  type SharedSound,
} from './sound_engine.ts';
export type { AccentStyle, SoundTone } from './sound_types.ts';
export {
  playVoice,
  voiceLength,
  playSample,
  playGlass,
  playSynth,
  ring,
  strike,
  type VoiceBus,
} from './voices.ts';
export {
  voiceModels,
  voiceModel,
  SILENCE_FLOOR,
  DEFAULT_ATTACK,
  type VoiceModel,
  type Partial,
} from './voice_models.ts';
export { sampleTable, playbackRate, slowedPastOctave, type SampleRef } from './sample_table.ts';
export { clampMaterial, Material, MATERIAL_COUNT } from './materials.ts';
export { createNoise } from './noise.ts';
export { connectMaster, masterLatency, type MasterBus, type MasterBusOptions } from './master_bus.ts';
export { LIMITER_CEILING } from './limiter_worklet.ts';
export { beatNotes, strikeNotes, beatKey, recordingRates, type BeatNotes } from './beat_notes.ts';
export {
  RenderedBeats,
  renderBeat,
  renderingBytes,
  distinctChannels,
  strikeRendered,
  type RenderSource,
  type Defer,
} from './rendered_beats.ts';
export { strikeBeat } from './beat_strike.ts';
export { intervalTicker, handTicker, type Ticker, type HandTicker } from './ticker.ts';
export { decodeRecordings, type Recordings } from './recordings.ts';
export { isWholeWav } from './wav_check.ts';
export {
  pitchGrid,
  lengthToTone,
  toneToLength,
  lengthToFrequency,
  toneToFrequency,
  tempoToLength,
  transpose,
  clampTone,
  TONE_MAX,
  type GridNote,
} from './pitch_grid.ts';
export { voicings, clampVoicing, voicingIntervals, VOICING_MAX, type Voicing } from './voicings.ts';
