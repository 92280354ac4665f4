// Test page: the sound engine on an OfflineAudioContext, its scheduler stepped by hand. The
// render is suspended at every scheduler step and at every action of a plan, so each run is
// exact and repeatable: the same plan gives the same samples on a busy machine as on an idle one.
// At 25600 Hz a render quantum is 5 ms, so the 25 ms steps fall on quantum boundaries.

import { initCore, WasmSchedule } from '../../../src/core/index.ts';
import {
  beatKey,
  beatNotes,
  handTicker,
  ringLength,
  SoundEngine,
  type AccentStyle,
  type BeatSchedule,
  type SoundTone,
} from '../../../src/sound/index.ts';
import { firstOnset, onsets, peakAbs, toneAmplitude } from '../../harness/signal.ts';

export const RATE = 25600;
const QUANTUM = 128 / RATE;
const TICK = 0.025;

export type Op =
  /** Registers a schedule whose beat 0 lies `lead` (0.06) s from now; pendulums count from 0. */
  | { op: 'play'; tempo: number; tone: SoundTone; beatsPerBar?: number; lead?: number }
  | { op: 'stop'; id: number }
  /** As a scene hands over to the next on a bar line: the schedule ends at its beat `beat`. */
  | { op: 'close'; id: number; beat: number }
  /** As the stage asks at a resize: every beat due within `seconds` placed now. */
  | { op: 'ahead'; seconds: number }
  /** As the stage pauses: the scene clock frozen at now. */
  | { op: 'pause' }
  /** As the stage resumes: every schedule shifted by the paused span, then the engine resumed. */
  | { op: 'resume' }
  | { op: 'mute'; flag: boolean }
  | { op: 'accent'; style: AccentStyle };

export interface Plan {
  seconds: number;
  /** Actions at their times (seconds, rounded up to a render quantum), in order. */
  ops: [number, Op][];
  /** No scheduler step runs in [from, to): the page's thread is stalled. */
  stall?: [number, number];
  /** Beats struck from renderings made before the run, or every beat built live. */
  rendered?: boolean;
  /** Amplitudes of these frequencies are measured on each beat. */
  frequencies?: number[];
  /** How far after its time a beat's onset is looked for (0.1 s). */
  within?: number;
}

export interface HandedBeat {
  id: number;
  index: number;
  time: number;
  accent: boolean;
  /** The audio clock when the engine took it. */
  handedAt: number;
}

export interface HeardBeat extends HandedBeat {
  /** Frames from the beat's time to its onset (0 <= onset < 1 is on its sample), or null. */
  onset: number | null;
  /** Largest sample in the 60 ms from the onset (or the beat's time). */
  peak: number;
  /** Amplitudes of the plan's frequencies over 150 ms from 15 ms after the onset. */
  tones: number[];
}

export interface Run {
  beats: HeardBeat[];
  /** Every onset heard (seconds), but in the last 0.2 s. */
  onsets: number[];
  /** Largest sample in the 60 ms from each of those onsets. */
  peaks: number[];
  /** Onsets (seconds) that belong to no beat handed out. */
  extraOnsets: number[];
  /** Largest sample in each paused span. */
  pausedPeaks: number[];
  /** Every pendulum's weak and accented beat had its rendering before the run. */
  renderingsReady: boolean;
  /** The clock at each scheduler step, as run. */
  ticks: number[];
  /** The clock at each action, as run. */
  times: number[];
  sampleRate: number;
}

/** A strike's step against a smooth envelope's bend, in the second difference; the bend of a
 *  partial's rise grows with the square of the frame length, hence the scaling from 44.1 kHz. */
const THRESHOLD = 0.004 * (44100 / RATE) ** 2;
/** Onsets closer than this after a strike belong to it (its burst's fall, its partials' rise). */
const SAME_STRIKE = Math.round(0.05 * RATE);
const round = (t: number) => Math.ceil(t / QUANTUM - 1e-9) * QUANTUM;

async function run(plan: Plan): Promise<Run> {
  await initCore();
  const ctx = new OfflineAudioContext(1, Math.ceil(plan.seconds * RATE), RATE);
  const ticker = handTicker();
  const deferred: (() => void)[] = [];
  const engine = new SoundEngine({
    context: ctx,
    ticker,
    random: () => 0.999,
    defer: (step) => deferred.push(step),
  });
  await engine.samplesLoaded;

  if (plan.rendered) {
    // Register each tone once beforehand and let its renderings finish; only then let the warm
    // schedules go, since renderings nobody is registered for any more are dropped unmade.
    const warmed: BeatSchedule[] = [];
    for (const [, op] of plan.ops) {
      if (op.op !== 'play') continue;
      const warm: BeatSchedule = { beat_duration: 60 / op.tempo, beats_until: () => [] };
      engine.register(warm, op.tone);
      warmed.push(warm);
    }
    for (let idle = 0; idle < 20;) {
      const step = deferred.shift();
      if (step) {
        step();
        idle = 0;
      } else {
        idle++;
        await new Promise((r) => setTimeout(r, 10));
      }
    }
    for (const warm of warmed) engine.unregister(warm);
  } else {
    deferred.length = 0;
    engine.rendered.clear();
  }
  const renderingsReady = plan.ops.every(
    ([, op]) =>
      op.op !== 'play' ||
      [true, false].every(
        (accented) =>
          engine.rendered.take(
            beatKey(beatNotes(op.tone, accented, engine.accent, ringLength(60 / op.tempo)), engine.buffers),
          ) !== undefined,
      ),
  );

  const handed: HandedBeat[] = [];
  const schedules: { real: WasmSchedule; logged: BeatSchedule; taken: number; start: number }[] = [];
  const paused: [number, number][] = [];
  const times: number[] = [];
  const ticks: number[] = [];
  let pausedAt = 0;

  const act = (op: Op) => {
    const now = engine.now();
    times.push(now);
    switch (op.op) {
      case 'play': {
        const id = schedules.length;
        const start = now + (op.lead ?? 0.06);
        const real = new WasmSchedule(op.tempo, start, op.beatsPerBar ?? 4);
        const entry = { real, logged: undefined as unknown as BeatSchedule, taken: 0, start };
        entry.logged = {
          get beat_duration() {
            return real.beat_duration;
          },
          beats_until(horizon: number) {
            const out = real.beats_until(horizon);
            for (let i = 0; i + 1 < out.length; i += 2)
              handed.push({
                id,
                index: entry.taken++,
                time: out[i]!,
                accent: out[i + 1]! > 0.5,
                handedAt: engine.now(),
              });
            return out;
          },
        };
        schedules.push(entry);
        engine.register(entry.logged, op.tone);
        break;
      }
      case 'stop':
        engine.unregister(schedules[op.id]!.logged);
        break;
      case 'close': {
        const entry = schedules[op.id]!;
        engine.closeAt(entry.logged, entry.start + op.beat * entry.real.beat_duration);
        break;
      }
      case 'ahead':
        engine.handOutAhead(op.seconds);
        break;
      case 'pause':
        pausedAt = now;
        engine.setPaused(true);
        break;
      case 'resume':
        for (const s of schedules) s.real.shift(now - pausedAt);
        paused.push([pausedAt, now]);
        engine.setPaused(false);
        break;
      case 'mute':
        engine.setMuted(op.flag);
        break;
      case 'accent':
        engine.setAccent(op.style);
        break;
    }
  };

  // Every moment the render stops at: each scheduler step and each action.
  const moments = new Map<number, (() => void)[]>();
  const at = (t: number, what: () => void) => {
    const key = Math.round(round(t) * RATE);
    moments.set(key, [...(moments.get(key) ?? []), what]);
  };
  for (const [t, op] of plan.ops) at(t, () => act(op));
  const [stallFrom, stallTo] = plan.stall ?? [Infinity, Infinity];
  for (let t = 0.005; t < plan.seconds; t += TICK) {
    const when = round(t);
    if (!(when >= stallFrom && when < stallTo))
      at(when, () => {
        ticks.push(engine.now());
        ticker.fire();
      });
  }
  for (const [frame, actions] of [...moments].sort((a, b) => a[0] - b[0])) {
    if (frame <= 0 || frame >= plan.seconds * RATE) continue;
    void ctx.suspend(frame / RATE).then(() => {
      for (const action of actions) action();
      void ctx.resume();
    });
  }
  const rendered = await ctx.startRendering();
  // The limiter's look-ahead delays the whole output by a whole number of frames; taken off, the
  // output lines up with the clock the engine scheduled on.
  const delay = Math.round(engine.masterDelay() * RATE);
  engine.dispose();
  const samples = rendered.getChannelData(0).subarray(delay);

  const beats: HeardBeat[] = handed
    .filter((b) => (b.time + 0.2) * RATE <= samples.length)
    .map((b) => {
      const frame = b.time * RATE;
      const found = firstOnset(
        samples,
        Math.floor(frame) - 32,
        Math.ceil(frame + (plan.within ?? 0.1) * RATE),
        THRESHOLD,
      );
      const from = found < 0 ? Math.ceil(frame) : found;
      return {
        ...b,
        onset: found < 0 ? null : found - frame,
        peak: peakAbs(samples, from, from + Math.round(0.06 * RATE)),
        tones: (plan.frequencies ?? []).map((f) =>
          toneAmplitude(samples, from + Math.round(0.015 * RATE), Math.round(0.15 * RATE), f, RATE),
        ),
      };
    });
  const expected = beats.map((b) => (b.onset === null ? b.time * RATE : b.time * RATE + b.onset));
  const first = expected.length ? Math.floor(Math.min(...expected)) - 32 : samples.length;
  const allOnsets = onsets(samples, 0, samples.length - Math.round(0.2 * RATE), THRESHOLD, SAME_STRIKE);
  const extraOnsets = allOnsets
    .filter((k) => k >= first && !expected.some((e) => Math.abs(k - e) <= 2))
    .map((k) => k / RATE);
  const pausedPeaks = paused.map(([from, to]) =>
    peakAbs(samples, Math.ceil(from * RATE), Math.floor(to * RATE)),
  );
  return {
    beats,
    onsets: allOnsets.map((k) => k / RATE),
    peaks: allOnsets.map((k) => peakAbs(samples, k, k + Math.round(0.06 * RATE))),
    extraOnsets,
    pausedPeaks,
    times,
    ticks,
    renderingsReady,
    sampleRate: RATE,
  };
}

const page = { run };
export type OfflineEnginePage = typeof page;
(window as any).__offline = page;
