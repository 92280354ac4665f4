// How each material sounds when it has no recording to play: sine partials plus a short
// burst of high-passed noise (the strike). Glass has a recipe of its own and only a flag here.

export interface Partial {
  /** Multiple of the strike frequency. */
  readonly ratio: number;
  /** Linear peak gain before the strike's strength and the chord gain. */
  readonly level: number;
  /** Seconds from the strike to the end of the fall. */
  readonly decay: number;
}

export interface VoiceModel {
  readonly partials: readonly Partial[];
  /** Peak gain of the noise burst before the chord gain and the weak-strike factor. */
  readonly strikeLevel: number;
  /** Hz, cut-off of the high-pass filter on the noise burst. */
  readonly strikeCutoff: number;
  /** Seconds, rise time of every partial; DEFAULT_ATTACK when absent. */
  readonly attack?: number;
  /** Set only on Glass, which is played by its own recipe and reads nothing else. */
  readonly glass?: boolean;
}

/** Every fall ends at this gain: an exponential ramp cannot reach 0. */
export const SILENCE_FLOOR = 0.0001;
export const DEFAULT_ATTACK = 0.003;

type PartialRow = readonly [ratio: number, level: number, decay: number];

function model(
  rows: readonly PartialRow[],
  strikeLevel: number,
  strikeCutoff: number,
  attack?: number,
): VoiceModel {
  const partials = rows.map(([ratio, level, decay]) => ({ ratio, level, decay }));
  return attack === undefined
    ? { partials, strikeLevel, strikeCutoff }
    : { partials, strikeLevel, strikeCutoff, attack };
}

/** Indexed by material. */
export const voiceModels: readonly VoiceModel[] = [
  model(
    [
      [1, 0.4, 0.18],
      [2.75, 0.22, 0.12],
      [5.4, 0.1, 0.08],
    ],
    0.3,
    1200,
  ),
  model(
    [
      [1, 0.3, 1.2],
      [2, 0.16, 0.8],
      [2.76, 0.09, 0.5],
      [4, 0.05, 0.3],
    ],
    0.16,
    2500,
  ),
  { partials: [], strikeLevel: 0, strikeCutoff: 0, glass: true },
  model(
    [
      [1, 0.28, 1.6],
      [2.76, 0.08, 0.9],
    ],
    0.12,
    4000,
  ),
  model(
    [
      [1, 0.34, 1.8],
      [2, 0.16, 1.1],
      [4, 0.07, 0.5],
    ],
    0.16,
    900,
  ),
  model(
    [
      [1, 0.3, 0.5],
      [2, 0.2, 0.5],
      [3, 0.14, 0.45],
      [4, 0.1, 0.4],
      [6, 0.06, 0.35],
      [8, 0.04, 0.3],
    ],
    0.06,
    3000,
    0.01,
  ),
  model(
    [
      [1, 0.3, 0.4],
      [3, 0.14, 0.3],
      [5, 0.08, 0.22],
      [7, 0.05, 0.16],
    ],
    0.05,
    2000,
    0.02,
  ),
  model(
    [
      [1, 0.26, 0.6],
      [2, 0.16, 0.5],
      [3, 0.11, 0.4],
      [4, 0.08, 0.35],
      [5, 0.06, 0.3],
      [6, 0.04, 0.25],
    ],
    0.04,
    1500,
    0.06,
  ),
  model(
    [
      [1, 0.34, 0.35],
      [4, 0.12, 0.2],
      [10, 0.05, 0.1],
    ],
    0.15,
    1500,
    0.004,
  ),
  model(
    [
      [1, 0.3, 0.3],
      [2.4, 0.2, 0.25],
      [5.4, 0.12, 0.2],
    ],
    0.2,
    1500,
    0.003,
  ),
  model(
    [
      [1, 0.38, 0.8],
      [1.5, 0.12, 0.6],
      [2, 0.06, 0.4],
    ],
    0.2,
    600,
    0.004,
  ),
  model(
    [
      [1, 0.34, 2],
      [2.02, 0.16, 1.2],
      [3, 0.08, 0.8],
      [6.16, 0.05, 0.5],
    ],
    0.25,
    800,
    0.004,
  ),
  // Click: the strike alone, no partial, so it has no pitch and no ring.
  model([], 0.8, 2400),
];

/** The model of a material; an index without one sounds as Wood. */
export function voiceModel(material: number): VoiceModel {
  return voiceModels[material] ?? voiceModels[0]!;
}
