// Benchmark page: the live engine with the real core's schedules, its output recorded after the
// master, and an offline render for the loudest starter chord. Each figure is computed here,
// where the samples are, and handed to the runner as plain numbers.

import { initCore, WasmSchedule } from '../../ui/src/core/index.ts';
import {
  RENDERED_BYTES,
  RenderedBeats,
  SoundEngine,
  beatKey,
  decodeRecordings,
  renderBeat,
  tempoToLength,
  lengthToFrequency,
  beatNotes,
  strikeNotes,
  createNoise,
  playVoice,
  ringLength,
  type BeatSchedule,
  type SoundTone,
  type VoiceBus,
} from '../../ui/src/sound/index.ts';
import { pitchGrid } from '../../ui/src/sound/pitch_grid.ts';
import { firstOnset, tapOutput, type AudioTap } from '../../ui/e2e/harness/audio_tap.ts';
import { loneBeats, loudPeaks } from '../../ui/e2e/sound/pages/level_cases.ts';

// A fixed burst makes every strike a clean step, so an onset is found to the frame.
const engine = new SoundEngine({ random: () => 0.999 });

// How late each scheduler step finished on the audio clock: a step that ends after a beat's
// time was starved by the machine (preempted), which the figures report separately.
let handedThisStep: Intended[] = [];
const step = engine.tick.bind(engine);
engine.tick = () => {
  handedThisStep = [];
  step();
  const now = engine.now();
  for (const beat of handedThisStep) beat.placedBy = now;
};
let tap: AudioTap;
const sleep = (ms: number) => new Promise((r) => setTimeout(r, ms));
const until = async (time: number) => {
  while (engine.now() < time) await sleep(5);
};
const ONSET_THRESHOLD = 0.004;

interface Intended {
  time: number;
  playedAt?: number;
  placedBy?: number;
}

/** Frames from each intended time to the first onset at or after it (searched from `searchFrom`). */
async function onsetErrors(intended: Intended[], reach: number): Promise<(number | null)[]> {
  const { startFrame, sampleRate, samples } = await tap.read();
  return intended.map(({ time, playedAt }) => {
    const at = time * sampleRate - startFrame;
    const from = (playedAt ?? time) * sampleRate - startFrame;
    const found = firstOnset(
      samples,
      Math.floor(from) - 32,
      Math.ceil(from + reach * sampleRate),
      ONSET_THRESHOLD,
    );
    return found < 0 ? null : found - at;
  });
}

/** Twelve pendulums at mixed tempos, every beat time on a grid of 1/360 s so onsets never blur. */
const TEMPOS = [60, 75, 90, 100, 120, 135, 150, 160, 180, 200, 240, 300];
const MATERIALS = [5, 6, 7];
const tone = (k: number): SoundTone => ({
  material: MATERIALS[k % 3]!,
  fundamental: pitchGrid[k % 5]!.frequency,
  intervals: [],
});

async function scheduled(
  beatsWanted: number,
): Promise<{ errors: number[]; placedLate: number; fairErrors: number[] }> {
  const intended: Intended[] = [];
  const start = engine.now() + 0.06;
  const schedules = TEMPOS.map((bpm) => new WasmSchedule(bpm, start, 4));
  const logged = schedules.map((s): BeatSchedule => ({
    get beat_duration() {
      return s.beat_duration;
    },
    beats_until(h: number) {
      const out = s.beats_until(h);
      for (let i = 0; i < out.length; i += 2) {
        if (intended.length >= beatsWanted) break;
        const beat: Intended = { time: out[i]! };
        intended.push(beat);
        handedThisStep.push(beat);
      }
      return out;
    },
  }));
  logged.forEach((s, k) => engine.register(s, tone(k)));
  while (intended.length < beatsWanted) await sleep(20);
  logged.forEach((s) => engine.unregister(s));
  schedules.forEach((s) => s.free());
  await until(Math.max(...intended.map((b) => b.time)) + 0.3);
  const errors = (await onsetErrors(intended, 0.1)).map((e) => e ?? NaN);
  // Beats whose scheduler step ended at least 20 ms ahead: the machine left their timing to the engine.
  const fair = intended.map((b) => b.placedBy !== undefined && b.placedBy < b.time - 0.02);
  return {
    errors,
    placedLate: intended.filter((b) => b.placedBy === undefined || b.placedBy >= b.time).length,
    fairErrors: errors.filter((_, i) => fair[i]),
  };
}

/** The naive way: a setTimeout per beat that strikes the note when it fires. */
async function timerDriven(beatsWanted: number): Promise<number[]> {
  const intended: Intended[] = [];
  const start = engine.now() + 0.06;
  let running = true;
  TEMPOS.forEach((bpm, k) => {
    const beat = 60 / bpm;
    const next = (i: number) => {
      if (!running) return;
      const time = start + i * beat;
      setTimeout(
        () => {
          if (!running) return;
          const playedAt = engine.now();
          if (intended.length < beatsWanted) intended.push({ time, playedAt });
          else running = false;
          engine.click(playedAt, 0, tone(k), ringLength(beat));
          next(i + 1);
        },
        Math.max(0, (time - engine.now()) * 1000),
      );
    };
    next(0);
  });
  while (intended.length < beatsWanted) await sleep(20);
  running = false;
  await until(Math.max(...intended.map((b) => b.playedAt!)) + 0.4);
  return (await onsetErrors(intended, 0.2)).map((e) => e ?? NaN);
}

function block(ms: number): void {
  const end = performance.now() + ms;
  while (performance.now() < end) {
    /* the page's thread is busy */
  }
}

/** One pendulum at 120 bpm while the page's thread is blocked `ms` at a time, at random moments. */
async function blocked(
  ms: number,
  blocks: number,
): Promise<{
  beats: number;
  onTime: number;
  late: number;
  lost: number;
  worstLateMs: number;
  placedLate: number;
}> {
  const intended: Intended[] = [];
  const real = new WasmSchedule(120, engine.now() + 0.06, 4);
  const schedule: BeatSchedule = {
    get beat_duration() {
      return real.beat_duration;
    },
    beats_until(h: number) {
      const out = real.beats_until(h);
      for (let i = 0; i < out.length; i += 2) {
        const beat: Intended = { time: out[i]! };
        intended.push(beat);
        handedThisStep.push(beat);
      }
      return out;
    },
  };
  engine.register(schedule, { material: 6, fundamental: 65.41, intervals: [] });
  for (let i = 0; i < blocks; i++) {
    await sleep(400 + Math.random() * 500);
    block(ms);
  }
  await sleep(600);
  engine.unregister(schedule);
  real.free();
  await until(Math.max(...intended.map((b) => b.time)) + 0.6);
  // A late note starts when it arrives, its strike already faded: look for any sound instead.
  const { startFrame, sampleRate, samples } = await tap.read();
  let onTime = 0;
  let late = 0;
  let lost = 0;
  let worst = 0;
  for (const { time } of intended) {
    const at = time * sampleRate - startFrame;
    let k = Math.max(0, Math.floor(at) - 32);
    const end = Math.min(samples.length, Math.ceil(at + 0.45 * sampleRate));
    while (k < end && Math.abs(samples[k]!) < 1e-3) k++;
    if (k >= end) lost++;
    else if (k - at < 1) onTime++;
    else {
      late++;
      worst = Math.max(worst, ((k - at) / sampleRate) * 1000);
    }
  }
  const placedLate = intended.filter((b) => b.placedBy === undefined || b.placedBy >= b.time).length;
  return { beats: intended.length, onTime, late, lost, worstLateMs: worst, placedLate };
}

/** What the engine's click builds when a beat has no rendering yet. */
function buildLive(time: number, accented: boolean, tone: SoundTone): void {
  const notes = beatNotes(tone, accented, engine.accent, 1);
  for (const f of notes.frequencies) playVoice(engine, time, notes.strong, notes.material, f, 1, notes.gain);
}

/**
 * Main-thread time to place the heaviest beat, twelve Organ triads at once, each after the last
 * has died away. `rendered`: as the engine plays them, the first weak and accented beats built
 * live while their renderings are made and every later one struck from its rendering; `live`:
 * every beat built from live sources, as without renderings.
 */
async function heaviest(
  beats: number,
  mode: 'rendered' | 'live',
  material = 5,
  subdivision = 1,
): Promise<{ perBeatMs: number[]; fromRendering: number[]; underruns: number | null; stats: string }> {
  const tones = TEMPOS.map((_, k): SoundTone => ({
    material,
    fundamental: pitchGrid[5 + k]!.frequency,
    intervals: [0, 4, 7],
  }));
  engine.rendered.clear();
  const take = engine.rendered.take.bind(engine.rendered);
  let struck = 0;
  engine.rendered.take = (key) => {
    const hit = take(key);
    if (hit) struck++;
    return hit;
  };
  const stats = (engine.ctx as any).playbackStats;
  const before = stats ? { ...(stats.toJSON?.() ?? stats) } : null;
  const perBeatMs: number[] = [];
  const fromRendering: number[] = [];
  try {
    for (let i = 0; i < beats; i++) {
      const time = engine.now() + 0.1;
      struck = 0;
      const t0 = performance.now();
      if (mode === 'rendered')
        for (const t of tones) {
          engine.click(time, i % 4 === 0 ? 1 : 0, t, 1);
          // The beat's subdivisions, handed out in the same step as the engine does at 300 bpm.
          for (let j = 1; j < subdivision; j++) engine.click(time + (0.2 * j) / subdivision, -1, t, 1);
        }
      else for (const t of tones) buildLive(time, i % 4 === 0, t);
      perBeatMs.push(performance.now() - t0);
      fromRendering.push(struck);
      await until(time + 0.6);
    }
  } finally {
    engine.rendered.take = take;
  }
  await sleep(800);
  const after = stats ? (stats.toJSON?.() ?? stats) : null;
  return {
    perBeatMs,
    fromRendering,
    underruns:
      after && typeof after.underrunEvents === 'number'
        ? after.underrunEvents - (before?.underrunEvents ?? 0)
        : null,
    stats: after ? JSON.stringify(after) : 'AudioContext.playbackStats is not available',
  };
}

/**
 * Twelve Organ triads registered at once, as when a starter set is loaded: how many beats are
 * built live before their renderings are ready, and how long registering and each step take.
 */
async function startingSet(seconds: number): Promise<{
  registerMs: number;
  fromRendering: number;
  live: number;
  lastLiveAfter: number;
  worstStepMs: number;
  medianStepMs: number;
}> {
  engine.rendered.clear();
  const take = engine.rendered.take.bind(engine.rendered);
  let fromRendering = 0;
  let live = 0;
  let lastLive = 0;
  engine.rendered.take = (key) => {
    const hit = take(key);
    if (hit) fromRendering++;
    else {
      live++;
      lastLive = engine.now();
    }
    return hit;
  };
  const steps: number[] = [];
  const tick = engine.tick;
  engine.tick = () => {
    const t0 = performance.now();
    tick();
    steps.push(performance.now() - t0);
  };
  const start = engine.now();
  const schedules = TEMPOS.map((bpm) => new WasmSchedule(bpm, start + 0.06, 4));
  const t0 = performance.now();
  schedules.forEach((s, k) =>
    engine.register(s, { material: 5, fundamental: pitchGrid[5 + k]!.frequency, intervals: [0, 4, 7] }),
  );
  const registerMs = performance.now() - t0;
  await until(start + seconds);
  schedules.forEach((s) => {
    engine.unregister(s);
    s.free();
  });
  engine.rendered.take = take;
  engine.tick = tick;
  await until(engine.now() + 0.8);
  const sorted = [...steps].sort((a, b) => a - b);
  return {
    registerMs,
    fromRendering,
    live,
    lastLiveAfter: live ? lastLive - start : 0,
    worstStepMs: sorted[sorted.length - 1] ?? 0,
    medianStepMs: sorted[Math.floor(sorted.length / 2)] ?? 0,
  };
}

/** Peak of the master's output when the eight bells of the pendulum wave strike together. */
async function waveChord(strong: boolean, octave: boolean, withRecording: boolean): Promise<number> {
  const tempos = [30, 60, 90, 120, 150, 180, 210, 240];
  const tones = [3, 7, 10, 13, 16, 18, 20, 22].map((k) => pitchGrid[k]!.frequency);
  const ctx = new OfflineAudioContext(2, 44100 * 2, 44100);
  const master = ctx.createGain();
  master.gain.value = 0.8;
  master.connect(ctx.destination);
  const buffers = new Array<AudioBuffer | null>(12).fill(null);
  if (withRecording)
    buffers[1] = await ctx.decodeAudioData(await (await fetch('./samples/bell.wav')).arrayBuffer());
  const bus: VoiceBus = { ctx, master, noise: createNoise(ctx), buffers };
  tones.forEach((hz, i) =>
    playVoice(bus, 0.1, strong, 1, hz * (octave ? 2 : 1), ringLength(60 / tempos[i]!), 1),
  );
  const out = await ctx.startRendering();
  let peak = 0;
  for (let c = 0; c < out.numberOfChannels; c++)
    for (const v of out.getChannelData(c)) peak = Math.max(peak, Math.abs(v));
  return peak;
}

export interface CacheRun {
  beats: number;
  fromRendering: number;
  made: number;
  madePerSecond: number;
  bytes: number;
  renderMs: number[];
}

/**
 * Twelve Gongs at 20..31 bpm, accent "soft", for `seconds` of simulated time at `sampleRate`:
 * the engine's register and scheduler steps, with the engine's cache and budget, every 25 ms of
 * the audio clock stepped without waiting. Renderings are made for real and counted as ready by
 * the next step (their real time is reported beside). Figures count from `from` seconds on.
 */
async function gongCache(
  sampleRate: number,
  seconds: number,
  from: number,
  subdivision = 1,
): Promise<CacheRun> {
  const decoder = new OfflineAudioContext(1, 1, sampleRate);
  const buffers = await decodeRecordings(decoder);
  const noise = createNoise(decoder);
  let now = 0;
  const made: number[] = [];
  const renderMs: number[] = [];
  const inflight = new Set<Promise<unknown>>();
  const cache = new RenderedBeats((notes) => {
    made.push(now);
    const t0 = performance.now();
    const job = renderBeat({ noise, buffers, sampleRate }, notes).finally(() => {
      renderMs.push(performance.now() - t0);
      inflight.delete(job);
    });
    inflight.add(job);
    return job;
  }, RENDERED_BYTES);
  const settle = async () => {
    for (let quiet = 0; quiet < 2;) {
      await sleep(0);
      if (inflight.size) {
        await Promise.all(inflight);
        quiet = 0;
      } else quiet++;
    }
  };
  const pendulums = Array.from({ length: 12 }, (_, i) => {
    const bpm = 20 + i;
    const schedule = new WasmSchedule(bpm, 0.06 + i * 1.3, 4);
    // Silent, normal, medium and strong beats all sound in a bar of 5 (one of them silent).
    if (subdivision > 1) schedule.set_rhythm(subdivision, [3, 1, 0, 2, 1]);
    const tone: SoundTone = {
      material: 11,
      fundamental: lengthToFrequency(tempoToLength(bpm, 160, 600), 160, 600),
      intervals: [],
    };
    return { schedule, tone, ring: ringLength(60 / bpm) };
  });
  for (const p of pendulums)
    for (const accented of [true, false]) {
      const notes = beatNotes(p.tone, accented, 'soft', p.ring);
      cache.prepare(beatKey(notes, buffers), notes, p.schedule);
    }
  let beats = 0;
  let fromRendering = 0;
  for (; now < seconds; now += 0.025) {
    let asked = false;
    for (const p of pendulums) {
      const handed = p.schedule.beats_until(now + 0.1);
      for (let i = 0; i + 1 < handed.length; i += 2) {
        const notes = strikeNotes(p.tone, handed[i + 1]!, 'soft', p.ring);
        const key = beatKey(notes, buffers);
        const hit = cache.take(key) !== undefined;
        if (!hit) {
          cache.prepare(key, notes);
          asked = true;
        }
        if (handed[i]! >= from) {
          beats++;
          if (hit) fromRendering++;
        }
      }
    }
    if (asked || inflight.size) await settle();
  }
  await settle();
  for (const p of pendulums) p.schedule.free();
  const later = made.filter((t) => t >= from).length;
  return {
    beats,
    fromRendering,
    made: made.length,
    madePerSecond: later / (seconds - from),
    bytes: cache.size(),
    renderMs,
  };
}

(window as any).__bench = {
  async start() {
    await initCore();
    await engine.resume();
    tap = await tapOutput(engine.ctx, engine.master);
    while (!engine.buffers.some((b) => b)) await sleep(20);
  },
  scheduled,
  timerDriven,
  blocked,
  heaviest,
  startingSet,
  waveChord,
  gongCache,
  loudPeaks,
  loneBeats,
  sampleRate: () => engine.ctx.sampleRate,
};
