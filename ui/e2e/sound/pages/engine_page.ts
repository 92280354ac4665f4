// Test page: the live sound engine with the real core's schedules, its output recorded by the
// tap after the master. Scenarios run here, where the samples are; the test reads measurements.

import { initCore, WasmSchedule } from '../../../src/core/index.ts';
import { SoundEngine, type BeatSchedule, type SoundTone } from '../../../src/sound/index.ts';
import {
  firstOnset,
  onsets,
  peakAbs,
  tapOutput,
  toneAmplitude,
  type AudioTap,
} from '../../harness/audio_tap.ts';

// A fixed burst makes every strike a clean step in the output, so onsets are exact to the frame.
const engine = new SoundEngine({ random: () => 0.999 });
const createdAt = performance.now();
let tap: AudioTap | undefined;

export interface Beat {
  time: number;
  accent: boolean;
  /** Audio clock when the engine took the beat. */
  handedAt: number;
  /** Audio clock right after the call that placed its notes returned (NaN: placed by a call
   *  nobody watched, which the test refuses). */
  placedBy: number;
  /** Which registered schedule it came from. */
  from: number;
  /** Struck from the engine's rendering of the beat rather than built live. */
  rendered?: boolean;
}

const beats: Beat[] = [];
const schedules: { real: WasmSchedule; logged: BeatSchedule }[] = [];

function logged(real: WasmSchedule, from: number): BeatSchedule {
  return {
    get beat_duration() {
      return real.beat_duration;
    },
    beats_until(horizon: number) {
      const out = real.beats_until(horizon);
      for (let i = 0; i + 1 < out.length; i += 2)
        beats.push({ time: out[i]!, accent: out[i + 1]! > 0.5, handedAt: engine.now(), placedBy: NaN, from });
      return out;
    },
  };
}

// The engine looks up each beat's rendering as it clicks it, in the order the beats were taken.
let clicked = 0;
const take = engine.rendered.take.bind(engine.rendered);
engine.rendered.take = (key) => {
  const hit = take(key);
  const beat = beats[clicked++];
  if (beat) beat.rendered = hit !== undefined;
  return hit;
};

const sleep = (ms: number) => new Promise((r) => setTimeout(r, ms));

// A starved audio thread renders late and then catches up in a burst, and a note handed out
// ahead of time can then arrive after its frame has been rendered: a fault of the machine, not of
// the engine. Watching the audio clock against the wall clock tells the two apart.
// The same holds when the page's thread is preempted in the middle of placing beats: each call
// that places beats records how late it finished. The scheduler's step places most of them, and
// register places beat 0 of each schedule itself, before any step comes round.
function placing<A extends unknown[]>(call: (...args: A) => void): (...args: A) => void {
  return (...args) => {
    const first = beats.length;
    call(...args);
    const now = engine.now();
    // A nested call (a step inside another placing call) has already said when it finished.
    for (let i = first; i < beats.length; i++) if (Number.isNaN(beats[i]!.placedBy)) beats[i]!.placedBy = now;
  };
}
engine.tick = placing(engine.tick.bind(engine));
engine.register = placing(engine.register.bind(engine));
const clockSamples: [wall: number, audio: number][] = [];
setInterval(() => clockSamples.push([performance.now(), engine.now()]), 5);

/** The largest lead, in ms, that the audio clock gained on the wall clock between two looks
 *  while it ran from `from` to `to`. */
function catchUp(from: number, to = Infinity): number {
  let worst = 0;
  for (let i = 1; i < clockSamples.length; i++) {
    const [wall0, audio0] = clockSamples[i - 1]!;
    const [wall1, audio1] = clockSamples[i]!;
    if (audio1 >= from && audio0 <= to) worst = Math.max(worst, (audio1 - audio0) * 1000 - (wall1 - wall0));
  }
  return worst;
}

/** Above this lead the audio thread had been starved; see catchUp. */
const STARVED_MS = 25;
/** A note placed closer than this to its time may miss it: the audio thread renders ahead in blocks. */
const PLACING_MARGIN = 0.02;

async function until(time: number): Promise<void> {
  while (engine.now() < time) await sleep(5);
}

export interface Measure {
  /** Frames between a beat's instant and the detected onset (0 <= offset < 1 is exact), or null
   *  when there is none from 32 frames before to 100 ms after. */
  onset: number | null;
  /** Amplitudes of these frequencies over 150 ms from 15 ms after the beat's onset (its time
   *  when none was found). */
  tones: number[];
  /** Largest sample in the 50 ms after the beat. */
  peak: number;
  /** The machine, not the engine, may have made this beat late: its scheduler step finished too
   *  close to its time, or the audio thread was starved between hand-out and sounding. */
  starved: boolean;
}

const THRESHOLD = 0.004;

export interface Measured {
  beats: Beat[];
  measures: Measure[];
  /** Onsets that belong to no beat, in seconds. */
  extraOnsets: number[];
  sampleRate: number;
  /** Stretches the tap skipped: [seconds, frames]. */
  gaps: number[][];
  /** See catchUp: how far the audio clock jumped ahead of the wall clock during the run, in ms. */
  catchUp: number;
}

async function measure(frequencies: number[] = []): Promise<Measured> {
  const { startFrame, sampleRate, samples, gaps } = await tap!.read();
  const frameOf = (t: number) => t * sampleRate - startFrame;
  // Only beats whose first 200 ms are already recorded.
  const heard = beats.filter((beat) => frameOf(beat.time) + 0.2 * sampleRate <= samples.length);
  const measures = heard.map((beat) => {
    const at = frameOf(beat.time);
    const found = firstOnset(samples, Math.floor(at) - 32, Math.ceil(at + 0.1 * sampleRate), THRESHOLD);
    // A beat's level from where it sounded: a late one (a starved machine) is as loud.
    const sounded = found < 0 ? at : found;
    return {
      onset: found < 0 ? null : found - at,
      tones: frequencies.map((f) =>
        toneAmplitude(
          samples,
          Math.round(sounded + 0.015 * sampleRate),
          Math.round(0.15 * sampleRate),
          f,
          sampleRate,
        ),
      ),
      peak: peakAbs(samples, Math.ceil(at), Math.ceil(at + 0.05 * sampleRate)),
      starved:
        !(beat.placedBy < beat.time - PLACING_MARGIN) ||
        catchUp(beat.handedAt, beat.time + 0.01) > STARVED_MS,
    };
  });
  // Onsets in the recording that belong to no beat, from the first beat on.
  const expected = heard.map((b) => frameOf(b.time));
  const from = Math.floor(Math.min(...expected)) - 32;
  const extraOnsets = onsets(samples, from, samples.length, THRESHOLD, 64)
    .filter((k) => !expected.some((e) => Math.abs(k - e) <= 2))
    .map((k) => (k + startFrame) / sampleRate);
  return {
    beats: heard,
    measures,
    extraOnsets,
    sampleRate,
    gaps: gaps.map(([at, n]) => [(at + startFrame) / sampleRate, n]),
    catchUp: heard.length ? catchUp(heard[0]!.handedAt) : 0,
  };
}

const page = {
  engine,
  createdAt,
  async start(): Promise<void> {
    await initCore();
    await engine.resume();
    tap = await tapOutput(engine.ctx, engine.master);
  },
  /** Waits until the recordings have been swapped in. */
  async recordingsLoaded(): Promise<void> {
    while (!engine.buffers.some((b) => b)) await sleep(20);
  },
  /** Registers a schedule whose beat 0 lies `delay` seconds from now; returns its number. */
  play(tempo: number, tone: SoundTone, beatsPerBar = 4, delay = 0.06): number {
    const real = new WasmSchedule(tempo, engine.now() + delay, beatsPerBar);
    const id = schedules.length;
    schedules.push({ real, logged: logged(real, id) });
    engine.register(schedules[id]!.logged, tone);
    return id;
  },
  stop(id: number): void {
    engine.unregister(schedules[id]!.logged);
    schedules[id]!.real.free();
  },
  shift(id: number, seconds: number): void {
    schedules[id]!.real.shift(seconds);
  },
  /** Waits on the audio clock. */
  async wait(seconds: number): Promise<number> {
    await until(engine.now() + seconds);
    return engine.now();
  },
  measure,
  reset(): void {
    beats.length = 0;
    clicked = 0;
  },
  /** Counts what the engine builds for one beat played `delay` seconds from now. */
  census(tone: SoundTone, delay = 0.05): { oscillators: number; noise: number; recordings: number } {
    const ctx = engine.ctx as any;
    const made = { oscillators: 0, noise: 0, recordings: 0 };
    const osc = ctx.createOscillator;
    const src = ctx.createBufferSource;
    ctx.createOscillator = () => {
      made.oscillators++;
      return osc.call(engine.ctx);
    };
    ctx.createBufferSource = () => {
      const node: AudioBufferSourceNode = src.call(engine.ctx);
      const start = node.start.bind(node);
      node.start = (when?: number) => {
        if (node.buffer === engine.noise) made.noise++;
        else made.recordings++;
        start(when);
      };
      return node;
    };
    // Counted on the beat as built live: a rendering of it would be a single buffer source.
    engine.rendered.clear();
    try {
      engine.click(engine.now() + delay, 0, tone, 1);
    } finally {
      ctx.createOscillator = osc;
      ctx.createBufferSource = src;
    }
    return made;
  },
  /** The context's state after something else suspends it while playing, then while paused, then after resume. */
  async suspensions(): Promise<Record<string, AudioContextState>> {
    const ctx = engine.ctx as AudioContext;
    await ctx.suspend();
    await sleep(300);
    const playing = ctx.state;
    engine.setPaused(true);
    await ctx.suspend();
    await sleep(300);
    const paused = ctx.state;
    await engine.resume();
    return { playing, paused, resumed: ctx.state };
  },
  recordings(): ({ seconds: number; channels: number } | null)[] {
    return engine.buffers.map((b) => (b ? { seconds: b.duration, channels: b.numberOfChannels } : null));
  },
};

export type EnginePage = typeof page;
(window as any).__engine = page;
