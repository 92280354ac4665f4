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
  /** How many times the track holds it there: 1, or 0 (missing) or 2 (doubled). */
  readonly count: number;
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

/** What an explanation may leave of a strike's own energy and still be taken as what happened. */
const EXPLAINED_DB = -20;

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
  // In time order, and each strike put where it was found before the next is judged: a strike
  // off its frame, missing or doubled would otherwise ring on into the verdicts after it.
  const order = strikes.map((_, i) => i).sort((a, b) => strikes[a]!.frame - strikes[b]!.frame);
  const verdicts: StrikeVerdict[] = new Array(strikes.length);
  for (const i of order) {
    const { frame, waveform } = strikes[i]!;
    const at = (c: number, k: number) => waveform[c]![k - frame] ?? 0;
    // What the track may hold instead of the strike on its frame: the strike `shift` frames
    // away, none, or two.
    const candidates: { offset: number; count: number; held: (c: number, k: number) => number }[] = [];
    for (let shift = -SEARCH; shift <= SEARCH; shift++)
      candidates.push({ offset: shift, count: 1, held: (c, k) => at(c, k - shift) });
    candidates.push({ offset: 0, count: 0, held: () => 0 });
    candidates.push({ offset: 0, count: 2, held: (c, k) => 2 * at(c, k) });
    // Judged over the strike's first moments of sound.
    const from = Math.max(0, frame + soundingFrom(waveform) - SEARCH);
    const to = Math.min(frames, from + window + 2 * SEARCH);
    let own = 0;
    for (let c = 0; c < residual.length; c++)
      for (let k = from; k < to; k++) own += (gain[k]! * at(c, k)) ** 2;
    const energies = candidates.map(({ held }) => {
      let energy = 0;
      for (let c = 0; c < residual.length; c++) {
        for (let k = from; k < to; k++) {
          const v = residual[c]![k]! + gain[k]! * (at(c, k) - held(c, k));
          energy += v * v;
        }
      }
      return energy;
    });
    const best = energies.indexOf(Math.min(...energies));
    const { offset, count, held } = candidates[best]!;
    verdicts[i] = { offset, count, leftDb: own > 0 ? 10 * Math.log10(energies[best]! / own) : 0 };
    // Only what the strike explains well is put back: a strike the file holds otherwise (struck
    // another way) leaves its difference where it is rather than spread into a guess.
    if ((offset === 0 && count === 1) || !(verdicts[i]!.leftDb <= EXPLAINED_DB)) continue;
    for (let c = 0; c < residual.length; c++) {
      const end = Math.min(frames, frame + waveform[c]!.length + SEARCH);
      for (let k = Math.max(0, frame - SEARCH); k < end; k++)
        residual[c]![k]! += gain[k]! * (at(c, k) - held(c, k));
    }
  }
  return { residualDb: db(left / peak), peak, strikes: verdicts };
}
