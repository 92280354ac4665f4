// The exports that hear the player (core/wasm/echo_exports.cpp), typed: the own-sound removal
// and its detector, used by the listening worklet through its own instance of the module.

export type OwnSoundHandle = number & { readonly __brand: 'OwnSoundHandle' };

export interface OwnSoundExports {
  readonly memory: WebAssembly.Memory;
  wasmownsound_new(sampleRate: number): OwnSoundHandle;
  wasmownsound_block(): number;
  wasmownsound_microphone(h: OwnSoundHandle): number;
  wasmownsound_reference(h: OwnSoundHandle): number;
  wasmownsound_onsets(h: OwnSoundHandle): number;
  wasmownsound_hear(h: OwnSoundHandle, count: number, played: number): number;
  wasmownsound_delay(h: OwnSoundHandle): number;
  wasmownsound_refused(h: OwnSoundHandle): number;
  /** Mode 0 frees explicitly; 1 comes from a finaliser, which must never throw. */
  wasmownsound_free(h: OwnSoundHandle, mode: 0 | 1): void;
}

/** Every own-sound export, checked with the rest when the module loads. */
export const OWN_SOUND_EXPORT_NAMES: readonly (keyof OwnSoundExports)[] = [
  'wasmownsound_new',
  'wasmownsound_block',
  'wasmownsound_microphone',
  'wasmownsound_reference',
  'wasmownsound_onsets',
  'wasmownsound_hear',
  'wasmownsound_delay',
  'wasmownsound_refused',
  'wasmownsound_free',
];
