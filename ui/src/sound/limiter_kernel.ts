// The master's peak limiter, sample by sample. Notes on one playback rate are one signal and add
// in phase, and twelve pendulums can strike on one frame, so the sum can pass full scale by
// 20 dB; clipped on its way to the device that is loud distortion. The limiter delays the
// output by its look-ahead and lowers the gain smoothly before a peak arrives, so nothing ever
// leaves above the ceiling. Below the ceiling the gain is exactly 1: a beat that fits is only
// delayed, never coloured.
//
// The factory below is also the body of the audio worklet (limiter_worklet.ts turns its text
// into the worklet's module), so it must stay self-contained: no imports, no outer names.

export interface LimiterSettings {
  /** Largest magnitude that leaves the limiter. */
  readonly ceiling: number;
  /** Frames of look-ahead: the gain reaches its lowest over this many frames, and the output is delayed by one less. */
  readonly lookAhead: number;
  /** Frames a reduction is held for before it recovers; at least `lookAhead`. */
  readonly hold: number;
  /** Per frame, the share of the remaining reduction that is kept while recovering (0..1). */
  readonly release: number;
  readonly channels: number;
}

export interface LimiterKernel {
  /** Fills `output` (one array per channel, equal lengths) from `input`; missing input channels are silence. */
  process(input: readonly Float32Array[], output: readonly Float32Array[]): void;
  /** The gain applied to the most recent output frame, for tests and figures. */
  gain(): number;
}

export function createLimiterKernel(settings: LimiterSettings): LimiterKernel {
  const ceiling = settings.ceiling;
  const look = Math.max(1, Math.floor(settings.lookAhead));
  const hold = Math.max(look, Math.floor(settings.hold));
  const release = Math.min(1, Math.max(0, settings.release));
  const channels = Math.max(1, Math.floor(settings.channels));
  const delay: Float32Array[] = [];
  for (let c = 0; c < channels; c++) delay.push(new Float32Array(look));
  // The lowest gain needed over the last `hold` frames: a queue of (frame, gain) rising from front to back.
  const minFrame = new Float64Array(hold + 1);
  const minGain = new Float64Array(hold + 1);
  let head = 0;
  let size = 0;
  // The moving average over `look` frames of the held gain: it starts falling `look` frames before
  // the peak leaves the delay line and reaches the needed gain exactly on it.
  const box = new Float64Array(look).fill(1);
  let boxSum = look;
  let held = 1;
  let applied = 1;
  let frame = 0;

  function needed(input: readonly Float32Array[], i: number): number {
    let peak = 0;
    for (let c = 0; c < input.length && c < channels; c++) {
      const v = Math.abs(input[c]![i]!);
      if (v > peak) peak = v;
    }
    // A non-finite sample is treated as the loudest: silence rather than noise.
    if (!(peak < Infinity)) return 0;
    return peak > ceiling ? ceiling / peak : 1;
  }

  return {
    process(input, output) {
      const frames = output.length > 0 ? output[0]!.length : 0;
      for (let i = 0; i < frames; i++, frame++) {
        const need = needed(input, i);
        while (size > 0 && minGain[(head + size - 1) % (hold + 1)]! >= need) size--;
        minFrame[(head + size) % (hold + 1)] = frame;
        minGain[(head + size) % (hold + 1)] = need;
        size++;
        while (minFrame[head]! <= frame - hold) {
          head = (head + 1) % (hold + 1);
          size--;
        }
        // Falls at once, recovers at the release rate; the box below smooths the fall.
        held = Math.min(minGain[head]!, 1 - (1 - held) * release);
        const slot = frame % look;
        boxSum += held - box[slot]!;
        box[slot] = held;
        // Recounted once per turn so rounding never accumulates.
        if (slot === look - 1) {
          boxSum = 0;
          for (let k = 0; k < look; k++) boxSum += box[k]!;
        }
        applied = Math.min(1, boxSum / look);
        const read = (frame + 1) % look;
        for (let c = 0; c < channels; c++) {
          const line = delay[c]!;
          const source = input[c];
          const v = source ? source[i]! : 0;
          line[slot] = Number.isFinite(v) ? v : 0;
          const out = output[c];
          if (out) out[i] = line[read]! * applied;
        }
      }
    },
    gain() {
      return applied;
    },
  };
}
