// Judging a rendered track by subtraction. Every strike in it is a known waveform (the same
// samples wherever it falls), so the track minus every expected strike on its expected frame
// must leave silence. An onset detector misses a quiet strike over loud rings; subtraction
// cannot: a strike one frame off, missing or doubled leaves its own waveform behind.
// Pure: runs in the page and in Node.

export interface PlacedStrike {
  /** The track's frame its first sample lands on. */
  readonly frame: number;
  /** Its samples, one array per channel of the track, from its first frame. */
  readonly waveform: readonly Float32Array[];
}

export interface StrikeVerdict {
  /** The shift (frames, within ±SEARCH) whose subtraction leaves the least in the strike's
   *  first moments: 0 when it lies on its frame. */
  readonly offset: number;
  /** What is left there at that shift against the strike's own energy there, dB. */
  readonly leftDb: number;
}

export interface SubtractionVerdict {
  /** The loudest sample of the track minus every strike, against the track's peak, dB. */
  readonly residualDb: number;
  readonly peak: number;
  /** One per strike, in the order given. */
  readonly strikes: StrikeVerdict[];
}

/**
 * What stands between the strikes' sum and the track: a limiter that delays nothing (its delay
 * already taken out) and scales each frame by a gain. Gives the sum as it leaves and the gain
 * of each frame.
 */
export type Master = (sum: Float32Array[]) => { out: Float32Array[]; gain: Float32Array };

/** Straight through: the sum is the track. */
export const unity: Master = (sum) => ({ out: sum, gain: new Float32Array(sum[0]!.length).fill(1) });

/** Shifts tried either side of a strike's frame. */
export const SEARCH = 2;

const db = (ratio: number) => (ratio > 0 ? 20 * Math.log10(ratio) : -Infinity);

/** Where a waveform starts sounding: its first sample above a millionth of its peak. */
function soundingFrom(waveform: readonly Float32Array[]): number {
  let peak = 0;
  for (const data of waveform) for (const v of data) peak = Math.max(peak, Math.abs(v));
  let first = Infinity;
  for (const data of waveform) {
    const k = data.findIndex((v) => Math.abs(v) > peak * 1e-6);
    if (k >= 0) first = Math.min(first, k);
  }
  return Number.isFinite(first) ? first : 0;
}

/**
 * `track` minus every strike (their sum through `master`), and for each strike the shift that
 * best explains the track over its first `window` frames of sound. Only frames before
 * `judgedFrames` count (a track's faded end is not the strikes' own sound); the sum runs
 * `beyond` frames further, for a master that looks ahead.
 */
export function subtractStrikes(
  track: readonly Float32Array[],
  strikes: readonly PlacedStrike[],
  window: number,
  { judgedFrames = track[0]!.length, master = unity, beyond = 0 } = {},
): SubtractionVerdict {
  const frames = Math.min(judgedFrames, track[0]!.length);
  const sum = track.map(() => new Float32Array(frames + beyond));
  for (const { frame, waveform } of strikes) {
    sum.forEach((data, c) => {
      const wave = waveform[c]!;
      const end = Math.min(wave.length, data.length - frame);
      for (let i = Math.max(0, -frame); i < end; i++) data[frame + i]! += wave[i]!;
    });
  }
  const { out, gain } = master(sum);
  const residual = track.map((data, c) => {
    const left = data.slice(0, frames);
    for (let k = 0; k < frames; k++) left[k]! -= out[c]![k]!;
    return left;
  });
  let peak = 0;
  let left = 0;
  for (let c = 0; c < residual.length; c++) {
    for (let k = 0; k < frames; k++) {
      peak = Math.max(peak, Math.abs(track[c]![k]!));
      left = Math.max(left, Math.abs(residual[c]![k]!));
    }
  }
  const verdicts = strikes.map(({ frame, waveform }) => {
    // Over the strike's first moments: what is left once it is put back on its frame and taken
    // away again `shift` frames later.
    const from = frame + soundingFrom(waveform) - SEARCH;
    const to = Math.min(frames, from + window + 2 * SEARCH);
    const at = (c: number, i: number) => waveform[c]![i] ?? 0;
    let own = 0;
    const energies: number[] = [];
    for (let shift = -SEARCH; shift <= SEARCH; shift++) {
      let energy = 0;
      for (let c = 0; c < residual.length; c++) {
        for (let k = Math.max(0, from); k < to; k++) {
          const v = residual[c]![k]! + gain[k]! * (at(c, k - frame) - at(c, k - frame - shift));
          energy += v * v;
          if (shift === 0) own += (gain[k]! * at(c, k - frame)) ** 2;
        }
      }
      energies.push(energy);
    }
    const best = energies.indexOf(Math.min(...energies));
    return { offset: best - SEARCH, leftDb: own > 0 ? 10 * Math.log10(energies[best]! / own) : 0 };
  });
  return { residualDb: db(left / peak), peak, strikes: verdicts };
}
