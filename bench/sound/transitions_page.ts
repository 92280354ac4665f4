// Benchmark page: every beat through transitions, judged on the recorded output. One pendulum
// per render (so onsets of different pendulums never blur), on an OfflineAudioContext stepped
// every 25 ms like the page's timer; the same timeline of pauses, restarts, resize storms and
// stalls for each of twelve pendulums at 60..300 bpm. The engine under test is handed in, so
// the same timeline runs through the engine as it was and as it is; today's also runs it with
// every beat subdivided and a bar with silent beats, judged strike by strike.

import { initCore, WasmSchedule } from '../../ui/src/core/index.ts';
import { firstOnset, onsets, peakAbs } from '../../ui/e2e/harness/signal.ts';

const RATE = 25600;
const QUANTUM = 128 / RATE;
const TICK = 0.025;
const LEAD = 0.06;
const THRESHOLD = 0.004 * (44100 / RATE) ** 2;

/** What the benchmark needs of an engine, old or new. */
export interface EngineUnderTest {
  tick(): void;
  now(): number;
  register(
    schedule: WasmSchedule,
    tone: { material: number; fundamental: number; intervals: number[] },
  ): void;
  unregister(schedule: WasmSchedule): void;
  cancel?(schedule: WasmSchedule): void;
  setPaused(flag: boolean, at?: number): void;
  setAccent(style: 'off'): void;
  readonly samplesLoaded?: Promise<void>;
  /** Settles when the master bus is final (the limiter in place or not). */
  readonly bus?: { ready: Promise<boolean> };
  /** Seconds the master bus delays everything on its way out. */
  masterDelay?(): number;
  lateBeats?: number;
  dispose?(): void;
}

export interface Behaviour {
  /** A resize restarts every sounding ball (as it did). */
  resizeRestarts: boolean;
  make(ctx: OfflineAudioContext): EngineUnderTest;
}

type Event =
  | { kind: 'pause'; at: number; span: number }
  | { kind: 'restart'; at: number; pendulum: number }
  | { kind: 'storm'; at: number }
  | { kind: 'stall'; at: number };

/** A seeded generator, so both engines meet the same moments. */
function random(seed: number): () => number {
  let s = seed >>> 0;
  return () => {
    s = (s * 1664525 + 1013904223) >>> 0;
    return s / 2 ** 32;
  };
}

export const SECONDS = 46;

/** 20 pauses, 20 restarts, 2 resize storms and 20 stalls of 150 ms, each in a 0.7 s slot of its own. */
export function timeline(seed = 7): Event[] {
  const rnd = random(seed);
  const kinds: Event['kind'][] = [
    ...Array<Event['kind']>(20).fill('pause'),
    ...Array<Event['kind']>(20).fill('restart'),
    ...Array<Event['kind']>(2).fill('storm'),
    ...Array<Event['kind']>(20).fill('stall'),
  ];
  for (let i = kinds.length - 1; i > 0; i--) {
    const j = Math.floor(rnd() * (i + 1));
    [kinds[i], kinds[j]] = [kinds[j]!, kinds[i]!];
  }
  return kinds.map((kind, i) => {
    const at = 1 + i * 0.7 + rnd() * 0.2;
    if (kind === 'pause') return { kind, at, span: 0.2 + rnd() * 0.2 };
    if (kind === 'restart') return { kind, at, pendulum: Math.floor(rnd() * 12) };
    return { kind, at };
  });
}

export const tempoOf = (pendulum: number) => 60 + (pendulum * 240) / 11;

export interface Figures {
  expected: number;
  onTime: number;
  late: number;
  lost: number;
  doubled: number;
  cut: number;
  /** Beats below 80 % because a pause faded them while they rang: the pause's level, not a cut. */
  faded: number;
  /** Late beats the engine itself counted, where it counts them. */
  countedLate: number | null;
  /** Seconds, the latest a late beat sounded after its time. */
  worstLate: number;
  /** Late beats due in a stall or within the look-ahead after it. */
  lateAfterStall: number;
  /** Frames, the largest distance of an on-time onset from its beat's instant. */
  worstOnTime: number;
  /** Onsets where a silent beat or one of its subdivisions rests. */
  atSilent: number;
  /** Lost strikes due in a stall or within the look-ahead after it: late strikes sound at once,
   *  so several due in one stall sound together as one onset. */
  lostAfterStall: number;
  /** One line per lost, doubled or cut beat: when, and what came before it. */
  faults: string[];
}

/** A pendulum's rhythm for the run: strikes per beat and its bar's levels (0 silent). */
export interface RunRhythm {
  subdivision: number;
  accents: number[];
}

/** The Click, four strikes a beat, a bar of 6 with two silent beats: every strike a clean step. */
export const RHYTHM: RunRhythm = { subdivision: 4, accents: [3, 1, 0, 2, 1, 0] };

const round = (t: number) => Math.ceil(t / QUANTUM - 1e-9) * QUANTUM;

export async function runPendulum(
  behaviour: Behaviour,
  pendulum: number,
  seed = 7,
  rhythm: RunRhythm | null = null,
  steady = false,
): Promise<Figures> {
  await initCore();
  // Steady: no pause, restart, storm or stall; every strike should sound on its sample.
  const events = steady ? [] : timeline(seed);
  const ctx = new OfflineAudioContext(1, Math.ceil(SECONDS * RATE), RATE);
  const engine = behaviour.make(ctx);
  await engine.samplesLoaded;
  await engine.bus?.ready;
  engine.setAccent('off');
  const tempo = tempoOf(pendulum);
  const beat = 60 / tempo;
  // A low note: its partials bend too gently to pass for a strike, so every onset is a burst.
  // The Click for a rhythm: a burst with nothing ringing after it, so strikes 50 ms apart stay apart.
  const tone = { material: rhythm ? 12 : 5, fundamental: 65.41, intervals: [] };
  const n = rhythm?.subdivision ?? 1;
  const silentBeat = (k: number) => rhythm !== null && rhythm.accents[k % rhythm.accents.length] === 0;

  // The ideal: the strikes every listener should hear, once each, and where silent beats rest.
  const ideal: number[] = [];
  const subdivisionTimes = new Set<number>();
  const silent: number[] = [];
  let idealStart = 0.5 + LEAD;
  let idealFrom = 0;
  let schedule: WasmSchedule | null = null;
  let pausedAt = 0;
  let paused = false;
  const close = (until: number) => {
    for (let k = 0; idealStart + k * beat <= until; k++) {
      for (let j = 0; j < n; j++) {
        // As the core times a strike: from the indices, part 0 exactly the beat.
        const t = idealStart + beat * (k + j / n);
        if (t > until || t <= idealFrom) continue;
        if (silentBeat(k)) silent.push(t);
        else {
          ideal.push(t);
          if (j > 0) subdivisionTimes.add(t);
        }
      }
    }
  };
  const start = () => {
    if (schedule) {
      engine.cancel?.(schedule);
      engine.unregister(schedule);
      schedule.free();
    }
    schedule = new WasmSchedule(tempo, engine.now() + LEAD, 4);
    if (rhythm) schedule.set_rhythm(rhythm.subdivision, rhythm.accents);
    engine.register(schedule, tone);
  };

  const moments = new Map<number, (() => void)[]>();
  const at = (t: number, what: () => void) => {
    const key = Math.round(round(t) * RATE);
    moments.set(key, [...(moments.get(key) ?? []), what]);
  };
  // What happened when, on the audio clock, to name the cause of each fault.
  const happened: { time: number; what: string }[] = [];
  const log = (what: string) => happened.push({ time: engine.now(), what });
  const stalls: [number, number][] = [];
  const pauses: number[] = [];
  at(0.5, () => {
    log('start');
    start();
  });
  for (const e of events) {
    if (e.kind === 'pause') {
      at(e.at, () => {
        log('pause');
        pausedAt = engine.now();
        pauses.push(pausedAt);
        paused = true;
        engine.setPaused(true, pausedAt);
        // A beat at the pause moment itself has not been heard: it comes after the resume.
        close(pausedAt - 1e-9);
        idealFrom = pausedAt;
      });
      at(e.at + e.span, () => {
        log('resume');
        const now = engine.now();
        schedule!.shift(now - pausedAt);
        idealStart += now - pausedAt;
        // ... where it lands right at the resume moment.
        idealFrom = now - 1e-9;
        paused = false;
        engine.setPaused(false, now);
      });
    } else if (e.kind === 'restart' && e.pendulum === pendulum) {
      at(e.at, () => {
        log('restart');
        const now = engine.now();
        close(now);
        start();
        idealStart = now + LEAD;
        idealFrom = now;
      });
    } else if (e.kind === 'storm') {
      at(e.at, () => log('resize storm'));
      if (behaviour.resizeRestarts) for (let i = 0; i < 40; i++) at(e.at + i * 0.016, start);
    } else if (e.kind === 'stall') {
      stalls.push([round(e.at), round(e.at + 0.15)]);
      at(e.at, () => log('stall'));
    }
  }
  for (let t = 0.505; t < SECONDS; t += TICK) {
    const when = round(t);
    if (!stalls.some(([a, b]) => when >= a && when < b)) at(when, () => engine.tick());
  }
  for (const [frame, actions] of [...moments].sort((a, b) => a[0] - b[0])) {
    if (frame <= 0 || frame >= SECONDS * RATE) continue;
    void ctx.suspend(frame / RATE).then(() => {
      for (const action of actions) action();
      void ctx.resume();
    });
  }
  const rendered = await ctx.startRendering();
  const end = SECONDS - 0.5;
  close(end);
  void paused;
  // The master bus (the limiter's look-ahead) delays the whole output by a whole number of
  // frames; taken off, the output lines up with the clock the engine scheduled on.
  const delay = Math.round((engine.masterDelay?.() ?? 0) * RATE);
  const samples = rendered.getChannelData(0).subarray(delay);
  // Strikes in fours at 300 bpm come 50 ms apart.
  const gap = Math.round((rhythm ? 0.03 : 0.05) * RATE);
  const heard = onsets(samples, 0, Math.floor(end * RATE), THRESHOLD, gap);
  const used = new Set<number>();
  const faults: string[] = [];
  const cause = (t: number) => {
    const before = happened.filter((h) => h.time <= t + 1e-9).at(-1);
    return before
      ? `${((t - before.time) * 1000).toFixed(1)} ms after a ${before.what} at ${before.time.toFixed(4)} s`
      : '';
  };
  const fault = (what: string, t: number) =>
    faults.push(`pendulum ${pendulum} (${tempo.toFixed(1)} bpm): ${what} at ${t.toFixed(4)} s, ${cause(t)}`);
  let onTime = 0;
  let late = 0;
  let lost = 0;
  let lostAfterStall = 0;
  let worstLate = 0;
  let lateAfterStall = 0;
  let worstOnTime = 0;
  const peaks: { peak: number; onTime: boolean; time: number; faded: boolean; sub: boolean }[] = [];
  // Beats are judged until 0.2 s before the end, so that a late one still has its 0.2 s.
  const judged = end - 0.2;
  for (const t of ideal.filter((x) => x < judged)) {
    const frame = t * RATE;
    // The first onset from one sample before the beat to 0.2 s after it (a stalled hand-out),
    // or to the next strike in a subdivided beat.
    const reach = rhythm ? (0.9 * beat) / n : 0.2;
    const k = firstOnset(samples, Math.floor(frame) - 1, Math.ceil(frame + reach * RATE), THRESHOLD);
    const match = heard.find((h) => h >= k - 1 && h <= k + 1);
    if (k < 0 || match === undefined || used.has(match)) {
      lost++;
      if (stalls.some(([a, b]) => t >= a && t < b + 0.1)) lostAfterStall++;
      fault(`beat lost (onset ${k < 0 ? 'none' : (k / RATE).toFixed(4)})`, t);
      continue;
    }
    used.add(match);
    // A source starting between two frames starts interpolated, so its first frame can be too
    // small for the detector, which then sees it one frame on: within 2 frames is on its sample.
    const exact = k - frame > -1e-6 && k - frame < 2;
    if (exact) {
      onTime++;
      worstOnTime = Math.max(worstOnTime, Math.abs(k - frame));
    } else {
      late++;
      worstLate = Math.max(worstLate, (k - frame) / RATE);
      if (stalls.some(([a, b]) => t >= a && t < b + 0.1)) lateAfterStall++;
    }
    const window = Math.round((rhythm ? 0.02 : 0.04) * RATE);
    // A pause fades what sounds (its master falls within ms): a beat that began before the
    // pause moment and is measured across it is heard at the pause's level, not its own.
    const faded = pauses.some((p) => p * RATE >= k && p * RATE < k + window);
    peaks.push({
      peak: peakAbs(samples, k, k + window),
      onTime: exact,
      time: t,
      faded,
      sub: subdivisionTimes.has(t),
    });
  }
  // Subdivisions sound 12 dB below beats: each is judged against its own kind.
  const reference = (sub: boolean) =>
    median(peaks.filter((p) => p.onTime && p.sub === sub).map((p) => p.peak));
  const references = [reference(false), reference(true)];
  const quiet = peaks.filter((p) => p.peak < 0.8 * references[p.sub ? 1 : 0]!);
  const cutBeats = quiet.filter((p) => !p.faded);
  for (const p of quiet) {
    const level = `${((100 * p.peak) / references[p.sub ? 1 : 0]!).toFixed(0)} %`;
    const pause = pauses.find((x) => x >= p.time - 1e-9) ?? NaN;
    if (!p.faded) fault(`beat cut to ${level}`, p.time);
    else
      fault(`beat faded to ${level} by a pause ${((pause - p.time) * 1000).toFixed(1)} ms after it`, p.time);
  }
  // Onsets in the same span: those after it belong to beats due after it, never judged.
  const strays = heard.filter((h) => h / RATE > 0.5 && h / RATE < judged && !used.has(h));
  for (const h of strays) fault('stray onset', h / RATE);
  const atSilent = heard.filter((h) => silent.some((s) => Math.abs(h - s * RATE) <= 2)).length;
  const countedLate = engine.lateBeats ?? null;
  engine.dispose?.();
  return {
    expected: ideal.filter((x) => x < judged).length,
    onTime,
    late,
    lost,
    doubled: strays.length,
    // A click's peak hangs on where between two frames it starts: levels are judged on beats of
    // ringing voices only (a strike's level in the page: the recorded browser test).
    cut: rhythm ? NaN : cutBeats.length,
    faded: quiet.filter((p) => p.faded).length,
    countedLate,
    worstLate,
    lateAfterStall,
    worstOnTime,
    atSilent,
    lostAfterStall,
    faults,
  };
}

function median(xs: number[]): number {
  const s = [...xs].sort((a, b) => a - b);
  return s[Math.floor(s.length / 2)] ?? NaN;
}
