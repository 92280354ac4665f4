// The onset detector's exports (core/wasm/onset_exports.cpp), typed: the listening worklet calls
// them on its own instance of the module.

export interface OnsetExports {
  readonly memory: WebAssembly.Memory;
  wasmonset_new(sampleRate: number): number;
  wasmonset_block_size(): number;
  wasmonset_samples(handle: number): number;
  wasmonset_onsets(handle: number): number;
  wasmonset_feed(handle: number, count: number): number;
  wasmonset_dropped(handle: number): number;
  wasmonset_free(handle: number, mode: number): void;
}

/** Every onset export, checked with the rest when the module loads. */
export const ONSET_EXPORT_NAMES: readonly (keyof OnsetExports)[] = [
  'wasmonset_new',
  'wasmonset_block_size',
  'wasmonset_samples',
  'wasmonset_onsets',
  'wasmonset_feed',
  'wasmonset_dropped',
  'wasmonset_free',
];
