// The page's one sound engine. Its audio clock is the time base of the whole stage. Every 25 ms
// it hands each registered schedule's beats of the next 0.1 s to the voice recipes, stamped
// with their exact times, so timing depends on neither the frame rate nor timer jitter. When
// nothing has needed it for a while (nothing registered or all paused, nothing waiting to
// sound) its timer stops, so a resting page wakes for nothing; a start or a resume restarts it.
// A live output rests too once nothing has sounded or been touched for a while (output_rest).
// The context and the timer are handed in: any context plays (an offline one in tests, stepped
// with suspend and resume) and a test steps the scheduler itself.

import { clamp } from '../shared/numbers.ts';
import { approach } from './automation.ts';
import { beatKey, beatNotes, strikeNotes, type BeatNotes } from './beat_notes.ts';
import { MATERIAL_COUNT } from './materials.ts';
import { connectMaster, masterLatency, type MasterBus, type MasterBusOptions } from './master_bus.ts';
import { createNoise } from './noise.ts';
import { decodeRecordings, type Recordings } from './recordings.ts';
import { withOwnSounds, type OwnSound } from './own/own_sounds.ts';
import { HandedBeats } from './handed_beats.ts';
import { SILENCE_FLOOR } from './voice_models.ts';
import { strikeBeat } from './beat_strike.ts';
import { RenderedBeats, renderBeat, type Defer } from './rendered_beats.ts';
import type { AccentStyle, SoundTone } from './sound_types.ts';
import { intervalTicker, type Ticker } from './ticker.ts';
import { playVoice, voiceLength, type VoiceBus } from './voices.ts';
import { StrikeBuses } from './strike_buses.ts';
import type { OutputReading } from './heard_clock.ts';
import { readOutput } from './output_reading.ts';
import {
  createRenderAhead,
  observeClock,
  restartReadings,
  startLead,
  type RenderAhead,
} from './render_ahead.ts';
import * as rest from './output_rest.ts';

/** What the engine needs of a beat schedule (the core's WasmSchedule). */
export interface BeatSchedule {
  /** Seconds per beat. */
  readonly beat_duration: number;
  /** Every strike not handed out before, earlier than `horizon`: time, mark, time, ... (a mark
   *  of 1 is an accented beat, 0 a plain one; the rest: strike_marks). */
  beats_until(horizon: number): ArrayLike<number>;
}

export interface SoundEngineOptions {
  /** The context to play into; by default a new AudioContext with default options, which
   *  dispose closes. A context handed in stays its owner's. */
  context?: BaseAudioContext;
  /** What runs the scheduler step; by default the page's 25 ms interval timer. */
  ticker?: Ticker;
  /** The noise burst's randomness; benchmarks fix it to make every onset a clean step. */
  random?: () => number;
  /** How renderings of beats are spaced out (see rendered_beats); tests step them by hand. */
  defer?: Defer;
  /** The frame clock in ms, read with the audio clock to see how far the context renders ahead. */
  frameClock?: () => number;
  /** What is suspended while nothing needs sound: by default the live context, none for an
   *  offline one. */
  output?: RestableOutput | null;
  /** Quiet ms before the output rests; Infinity never. */
  restAfterMs?: number;
  /** Recordings, noise and renderings made once and shared by many engines at one sample rate:
   *  an export renders each distinct strike on a context and an engine of its own, all from the
   *  very same recordings, noise and renderings. */
  shared?: SharedSound;
  /** How the master reaches the destination; by default through the limiter (see master_bus). */
  masterBus?: MasterBusOptions;
}

/** What engines at one sample rate can share; see SoundEngineOptions.shared. */
export interface SharedSound {
  readonly recordings: Recordings;
  readonly noise: AudioBuffer;
  readonly rendered: RenderedBeats;
}

/** An output that can be put to rest and woken: a live AudioContext. */
export interface RestableOutput {
  suspend(): Promise<void>;
  resume(): Promise<void>;
}

export const MASTER_LEVEL = 0.8;
export const TICK_MS = 25;
export const LOOK_AHEAD = 0.1;
const GAIN_TIME_CONSTANT = 0.02;
/**
 * A beat at the pause moment has not been heard yet: the pause takes it back. Beat times and
 * the clock may differ in their last bits where they should be equal.
 */
const SAME_MOMENT = 1e-9;
/** Two schedules' times for one bar line differ by rounding far below a sample. */
const ON_THE_LINE = 1e-6;
const RING_BEATS = 2.2;
const RING_MIN = 0.25;
const RING_MAX = 7;
/** Bytes of rendered beats kept, whatever the sample rate: twelve Gongs' renderings at 192 kHz. */
export const RENDERED_BYTES = 24_000_000;
/** Beat 0 comes this long after a start where the context renders closely enough. */
export const START_LEAD = 0.06;
/**
 * Beyond the context's largest leap: a leap seen between two scheduler steps understates its
 * burst by up to a step (25 ms), and the note needs a moment to reach the rendering thread.
 */
const START_MARGIN = 0.05;
/** The furthest ahead beats are ever handed out. */
const MAX_REACH = 0.5;
/**
 * Seconds of the audio clock the scheduler goes on stepping after the last thing it had to do.
 * Its steps also learn how far the context renders ahead (render_ahead keeps the last two
 * seconds of them), which the next start's beat 0 needs: so at least that long.
 */
export const IDLE_AFTER = 2;

/** How long a beat may ring: 2.2 beats, within 0.25..7 s. */
export function ringLength(beatDuration: number): number {
  return clamp(RING_BEATS * beatDuration, RING_MIN, RING_MAX);
}

const NO_RECORDINGS: Recordings = new Array<null>(MATERIAL_COUNT).fill(null);

/** The context when it is a live one: only a live context is asked to run. An offline context
 *  runs when its renderer says so, and asking it would undo a test's suspension. */
function liveContext(ctx: BaseAudioContext): AudioContext | null {
  return typeof AudioContext !== 'undefined' && ctx instanceof AudioContext ? ctx : null;
}

export class SoundEngine implements VoiceBus {
  readonly ctx: BaseAudioContext;
  readonly master: GainNode;
  /** The limiter between the master and the device; see master_bus. */
  readonly bus: MasterBus;
  readonly noise: AudioBuffer;
  /** Beats rendered once and struck as one source each; see rendered_beats. */
  readonly rendered: RenderedBeats;
  /** Beats that arrived after their time and were struck at once, since creation. */
  lateBeats = 0;
  /** Settles when the recordings have been swapped in (or failed). */
  readonly samplesLoaded: Promise<void>;
  /** Own sounds' material indexes by their ids; see setOwnSounds. */
  private ownMaterials = new Map<string, number>();
  private ownNames = new Map<string, string>();
  private own: readonly (AudioBuffer | null)[] = [];
  /** The registry, in insertion order, keyed by the schedule object itself. */
  private readonly registry = new Map<BeatSchedule, SoundTone>();
  private readonly sharesRenderings: boolean;
  private recordings: Recordings = NO_RECORDINGS;
  private isMuted = false;
  private isPaused = false;
  private accentStyle: AccentStyle = 'soft';
  private readonly ticker: Ticker;
  private readonly ownsContext: boolean;
  private disposed = false;
  /** Beats on the audio clock that have not sounded yet, by schedule. */
  private readonly handed = new HandedBeats<BeatSchedule>();
  /** Beats a pause took back, by schedule, to hand out again after it. */
  private readonly held = new Map<BeatSchedule, { time: number; mark: number }[]>();
  private pausedAt = 0;
  /** What a pause fades and a resume brings back: the sources struck before it. */
  private readonly strikes: StrikeBuses;
  private readonly onStateChange = () => {
    if (!this.isPaused && !this.outputRest.resting && this.ctx.state !== 'running') void this.askToRun();
  };
  private renderAhead: RenderAhead = createRenderAhead();
  private readonly frameClock: () => number;
  private ticking = false;
  /** Audio-clock time since which the scheduler has had nothing to do; null while it has. */
  private idleSince: number | null = null;
  private readonly output: RestableOutput | null;
  private readonly restAfterMs: number;
  private outputRest: rest.OutputRest;

  constructor(options: SoundEngineOptions = {}) {
    this.ownsContext = options.context === undefined;
    this.ctx = options.context ?? new AudioContext();
    this.master = this.ctx.createGain();
    this.master.gain.value = MASTER_LEVEL;
    this.bus = connectMaster(this.master, options.masterBus);
    this.strikes = new StrikeBuses(this.master);
    this.noise = options.shared?.noise ?? createNoise(this.ctx, options.random);
    this.frameClock = options.frameClock ?? (() => performance.now());
    this.output = options.output !== undefined ? options.output : liveContext(this.ctx);
    this.restAfterMs = options.restAfterMs ?? rest.REST_AFTER_MS;
    this.outputRest = rest.awakeOutput(this.frameClock());
    this.sharesRenderings = options.shared !== undefined;
    this.rendered =
      options.shared?.rendered ??
      new RenderedBeats(
        (notes) =>
          renderBeat({ noise: this.noise, buffers: this.recordings, sampleRate: this.ctx.sampleRate }, notes),
        RENDERED_BYTES,
        options.defer,
      );
    this.ticker = options.ticker ?? intervalTicker(TICK_MS);
    this.keepTime();
    this.ctx.addEventListener('statechange', this.onStateChange);
    if (options.shared) this.recordings = options.shared.recordings;
    this.samplesLoaded = options.shared ? Promise.resolve() : this.loadSamples();
  }

  /** Stops the scheduler, drops the renderings still queued (nobody will strike them) and lets
   *  the context go; an engine that made its context closes it. */
  dispose(): void {
    if (this.disposed) return;
    this.disposed = true;
    this.stopTime();
    this.ctx.removeEventListener('statechange', this.onStateChange);
    this.registry.clear();
    this.held.clear();
    // Renderings shared with other engines (an export's chunks) are theirs to keep.
    if (!this.sharesRenderings) this.rendered.clear();
    const live = liveContext(this.ctx);
    if (this.ownsContext && live) void live.close().catch(() => undefined);
  }

  /** The schedules registered, in registry order, with their tones. */
  get metronomes(): ReadonlyMap<BeatSchedule, SoundTone> {
    return this.registry;
  }

  /** The decoded recordings by material; none until they have all settled. */
  get buffers(): Recordings {
    return this.recordings;
  }

  get muted(): boolean {
    return this.isMuted;
  }

  get paused(): boolean {
    return this.isPaused;
  }

  get accent(): AccentStyle {
    return this.accentStyle;
  }

  /** The audio clock, in seconds. */
  now(): number {
    return this.ctx.currentTime;
  }

  /** How long after now beat 0 of a start can go and still sound whole: after a wake, not
   *  before the output has settled. */
  startLead(): number {
    const lead = startLead(this.renderAhead, START_LEAD, START_MARGIN);
    const settle = this.output ? rest.settleWait(this.outputRest, this.frameClock()) : 0;
    return settle > 0 ? Math.max(lead, settle + START_MARGIN) : lead;
  }

  /** True while the output rests (suspended for want of anything to play). */
  get outputResting(): boolean {
    return this.outputRest.resting;
  }

  /** Input came (a hover, a key): a resting output wakes, an awake one stays awake a while longer. */
  wakeOutput(): void {
    if (this.disposed) return;
    const was = this.outputRest.resting;
    this.outputRest = rest.wake(this.outputRest, this.frameClock());
    if (!was) return;
    this.keepTime();
    void this.output?.resume().catch(() => undefined);
  }

  /** Seconds the master bus (the limiter's look-ahead) delays every sound on its way out. */
  masterDelay(): number {
    return masterLatency(this.ctx);
  }

  /** What the output reports of its timing, for the heard clock. */
  outputReading(): OutputReading {
    return readOutput(this.ctx, this.frameClock());
  }

  /** Asks a context that is not running to run, and waits until it does. */
  async resume(): Promise<void> {
    this.wakeOutput();
    if (this.ctx.state !== 'running') await this.askToRun();
  }

  /** Also starts rendering the pendulum's weak and accented beats, so that few are built live. */
  register(schedule: BeatSchedule, tone: SoundTone): void {
    this.registry.set(schedule, tone);
    this.wakeOutput();
    this.keepTime();
    // Beat 0 is placed now, before any rendering is queued or the next step comes round: on a
    // busy page that step can come after beat 0's time. A start may lead by more than the
    // look-ahead (the context renders far ahead, or the output has just woken); its beat 0 is
    // placed now all the same. Only this schedule reaches that far: the others' beats come in
    // the usual steps, not up to a whole settle's worth at once.
    if (this.step()) this.handOutUntil(schedule, tone, this.now() + this.startLead() + 0.01);
    const ring = ringLength(schedule.beat_duration);
    // Beat 0 is accented and comes first.
    for (const accented of [true, false]) {
      const notes = beatNotes(tone, accented, this.accentStyle, ring);
      this.rendered.prepare(beatKey(notes, this.recordings), notes, schedule);
    }
  }

  /** Places every beat due within `seconds` now. Pause and restart take handed-out beats back,
   *  so a longer reach costs nothing but sources made early. */
  handOutAhead(seconds: number): void {
    this.keepTime();
    this.tick(Math.min(seconds, MAX_REACH));
  }

  /** Stops further beats only: notes already handed out ring to their own stop times. A beat a
   *  pause took back is not handed out again: its pendulum has stopped. */
  unregister(schedule: BeatSchedule): void {
    this.registry.delete(schedule);
    this.rendered.release(schedule);
    this.held.delete(schedule);
    // Beats within the usual look-ahead ring on; any placed further ahead (a resize asked for
    // them) were never due yet by the usual reckoning and are called off.
    this.handed.withdraw(schedule, this.now() + LOOK_AHEAD);
    this.handed.forget(schedule);
    // The quiet that may rest the output is reckoned by the scheduler's steps.
    this.keepTime();
  }

  /** Ends the schedule at `time`: its beats before then are handed out now, any at or after it
   *  are called off, and it leaves the registry. One scene hands over to the next on a bar line
   *  this way, with neither a gap before that line nor a second strike on it. */
  closeAt(schedule: BeatSchedule, time: number): void {
    const tone = this.registry.get(schedule);
    // A beat on the line itself belongs to what comes next, whatever rounding its time carries.
    const before = time - ON_THE_LINE;
    if (tone && this.step()) this.handOutUntil(schedule, tone, before);
    this.handed.withdraw(schedule, before);
    this.registry.delete(schedule);
    this.rendered.release(schedule);
    this.held.delete(schedule);
    this.handed.forget(schedule);
    this.keepTime();
  }

  /** Calls off the schedule's beats handed out and not yet sounded (a restart: the old voice
   *  must not sound over the new first beat). What already sounds rings on. */
  cancel(schedule: BeatSchedule): void {
    this.handed.withdraw(schedule, this.now());
    this.held.delete(schedule);
  }

  setMuted(muted: boolean): void {
    this.isMuted = muted;
    this.applyGain();
  }

  /**
   * Pausing at `at` (the scene's frozen time) takes back every beat due from then on: its
   * sources stop before they start, and it waits to be handed out again; what already sounds
   * fades. Resuming at `at` moves those beats by the paused span, as the stage moves every
   * schedule, and places them at once, at full level even at the resume's own moment.
   */
  setPaused(paused: boolean, at: number = this.now()): void {
    const was = this.isPaused;
    this.isPaused = paused;
    if (paused && !was) {
      this.strikes.pause(this.now(), GAIN_TIME_CONSTANT);
      this.holdBeats(at);
    }
    if (!paused && was) {
      this.wakeOutput();
      this.keepTime();
      this.strikes.resume(this.now(), GAIN_TIME_CONSTANT);
      this.releaseBeats(at - this.pausedAt);
      this.tick();
    }
  }

  /** Takes effect from the next beat handed out. */
  setAccent(accent: AccentStyle): void {
    this.accentStyle = accent;
  }

  /** Glides the master towards silence or full level from its current value, never jumping.
   *  A pause silences the strikes' buses instead, so beats after it start at full level. */
  applyGain(timeConstant = GAIN_TIME_CONSTANT): void {
    const target = this.isMuted ? SILENCE_FLOOR : MASTER_LEVEL;
    approach(this.master.gain, target, this.now(), timeConstant);
  }

  /** Decodes every recording at once and swaps them in together when all have settled. */
  async loadSamples(): Promise<void> {
    const buffers = await decodeRecordings(this.ctx);
    if (this.disposed) return;
    this.recordings = [...buffers, ...this.own];
    // Beats rendered so far played the partials where a recording now plays.
    this.rendered.clear();
  }

  /**
   * The player's own sounds by slot, each playing as a material of its own (ownMaterial); a
   * tone registered before keeps the material it was registered with.
   */
  setOwnSounds(sounds: readonly (OwnSound | null)[]): void {
    const own = withOwnSounds(this.ctx, sounds);
    this.own = own.buffers;
    this.ownMaterials = own.materials;
    this.ownNames = new Map(sounds.flatMap((s) => (s ? [[s.id, s.name] as const] : [])));
    this.recordings = [...this.recordings.slice(0, MATERIAL_COUNT), ...own.buffers];
    // Renderings of a slot now holding another sound would strike the old one.
    this.rendered.clear();
  }

  /** The material index an own sound plays as, or null when no slot holds it. */
  ownMaterial(id: string): number | null {
    return this.ownMaterials.get(id) ?? null;
  }

  /** The player's own sounds, in their slots' order. */
  ownSounds(): { id: string; name: string }[] {
    return [...this.ownNames].map(([id, name]) => ({ id, name }));
  }

  /** The player's name for an own sound, or null when no slot holds it. */
  ownName(id: string): string | null {
    return this.ownNames.get(id) ?? null;
  }

  /** The scheduler step: every beat before now + 0.1 s (or `reach`), schedule by schedule, in
   *  registry order; a schedule's beats taken back by a pause come before its new ones. */
  tick(reach = LOOK_AHEAD): void {
    if (!this.step()) return;
    const horizon = this.now() + Math.max(LOOK_AHEAD, reach);
    for (const [schedule, tone] of this.registry) this.handOutUntil(schedule, tone, horizon);
  }

  /** The step's bookkeeping before beats are handed out: false when none may be (a disposed
   *  engine, a paused scene). */
  private step(): boolean {
    if (this.disposed) return false;
    const now = this.now();
    const ms = this.frameClock();
    // A settling output's stalls and bursts say nothing about how it renders once settled.
    this.renderAhead =
      this.output && rest.settling(this.outputRest, ms)
        ? restartReadings(this.renderAhead)
        : observeClock(this.renderAhead, now, ms);
    this.restIfIdle(now, ms);
    if (this.isPaused) return false;
    this.strikes.release(now);
    this.handed.settle(now);
    return true;
  }

  /** Hands out the schedule's beats before `horizon`: those a pause took back first. */
  private handOutUntil(schedule: BeatSchedule, tone: SoundTone, horizon: number): void {
    const ring = ringLength(schedule.beat_duration);
    const again = this.held.get(schedule);
    if (again) {
      while (again.length > 0 && again[0]!.time < horizon) {
        const beat = again.shift()!;
        this.handOut(schedule, beat.time, beat.mark, tone, ring);
      }
      // Beats still held come before any the schedule has not handed out yet.
      if (again.length > 0) return;
      this.held.delete(schedule);
    }
    const beats = schedule.beats_until(horizon);
    for (let i = 0; i + 1 < beats.length; i += 2)
      this.handOut(schedule, beats[i]!, beats[i + 1]!, tone, ring);
  }

  /**
   * One strike as notes: a beat as the tone's chord at 1/sqrt(n) each with its level applied, a
   * subdivision as its root (strikeNotes), through the same renderings and buses. A beat whose
   * time has passed sounds whole from now, as if it had been placed now: never a tail of it.
   * Gives the sources started.
   */
  click(time: number, mark: number, tone: SoundTone, ring: number): AudioScheduledSourceNode[] {
    const now = this.now();
    const at = time < now ? now : time;
    if (time < now - SAME_MOMENT) this.lateBeats++;
    return this.strike(strikeNotes(tone, mark, this.accentStyle, ring), at);
  }

  /** One strike of these notes at `at`, from their rendering once it is ready (see click). */
  strike(notes: BeatNotes, at: number): AudioScheduledSourceNode[] {
    const key = beatKey(notes, this.recordings);
    const sources: AudioScheduledSourceNode[] = [];
    const bus = this.voiceBus(at + voiceLength(this, notes.material, notes.ringLength), sources);
    const rendering = this.rendered.take(key);
    if (rendering) {
      const source = strikeBeat(bus, rendering, notes, at);
      return source ? [source] : [];
    }
    this.rendered.prepare(key, notes);
    for (const frequency of notes.frequencies)
      playVoice(bus, at, notes.strong, notes.material, frequency, notes.ringLength, notes.gain);
    return sources;
  }

  /** The voices' view of the engine, ending on the strikes' open bus instead of the master;
   *  every source the live recipes start is collected in `sources`. */
  private voiceBus(until: number, sources: AudioScheduledSourceNode[]): VoiceBus {
    return {
      ctx: this.ctx,
      master: this.strikes.take(until),
      noise: this.noise,
      buffers: this.recordings,
      started: (source) => sources.push(source),
    };
  }

  /** True while the scheduler's timer runs (it stops once idle; see IDLE_AFTER). */
  get scheduling(): boolean {
    return this.ticking;
  }

  /** Starts the scheduler's timer if it rests. */
  private keepTime(): void {
    this.idleSince = null;
    if (this.ticking || this.disposed) return;
    this.ticking = true;
    this.ticker.start(() => this.tick());
  }

  /** Nothing to hand out, take back or let go: a paused scene, or none registered. */
  private idle(): boolean {
    if (this.isPaused) return true;
    return this.registry.size === 0 && this.held.size === 0 && this.handed.empty && this.strikes.settled;
  }

  /** Something is or may soon be heard: a schedule (paused or not), a beat to come, a ring. */
  private soundNeeded(now: number): boolean {
    return (
      this.registry.size > 0 || this.held.size > 0 || !this.handed.empty || now < this.strikes.ringsUntil
    );
  }

  /** Stops the scheduler's timer; keepTime starts it again. */
  private stopTime(): void {
    this.ticker.stop();
    this.ticking = false;
  }

  private restIfIdle(now: number, ms: number): void {
    if (!this.ticking) return;
    const outputMayRest = this.output !== null && !this.outputRest.resting && this.restAfterMs < Infinity;
    const soundNeeded = outputMayRest && this.soundNeeded(now);
    if (outputMayRest) {
      if (soundNeeded) this.outputRest = rest.noteNeed(this.outputRest, ms);
      else if (rest.shouldRest(this.outputRest, ms, this.restAfterMs)) return this.restOutput();
    }
    if (!this.idle()) {
      this.idleSince = null;
      return;
    }
    this.idleSince ??= now;
    if (!(now - this.idleSince >= IDLE_AFTER)) return;
    // An output that will rest once the quiet has lasted keeps the timer that reckons it.
    if (outputMayRest && !soundNeeded) return;
    this.stopTime();
  }

  private restOutput(): void {
    this.outputRest = rest.putToRest(this.outputRest);
    this.stopTime();
    this.output?.suspend().catch(() => {
      // It never rested: awake as it was, with no settle to wait for.
      this.outputRest = rest.noteNeed({ ...this.outputRest, resting: false }, this.frameClock());
      this.keepTime();
    });
  }

  private handOut(schedule: BeatSchedule, time: number, mark: number, tone: SoundTone, ring: number): void {
    const sources = this.click(time, mark, tone, ring);
    this.handed.add(schedule, { time: Math.max(time, this.now()), mark, sources });
  }

  private holdBeats(at: number): void {
    this.pausedAt = at;
    for (const schedule of this.handed.keys()) {
      const back = this.handed.withdraw(schedule, at - SAME_MOMENT);
      if (back.length === 0) continue;
      const held = this.held.get(schedule) ?? [];
      const again = [...held, ...back.map((b) => ({ time: b.time, mark: b.mark }))];
      this.held.set(
        schedule,
        again.sort((a, b) => a.time - b.time),
      );
    }
  }

  private releaseBeats(span: number): void {
    const shift = Number.isFinite(span) ? span : 0;
    for (const beats of this.held.values()) for (const beat of beats) beat.time += shift;
  }

  private askToRun(): Promise<void> {
    const live = liveContext(this.ctx);
    if (!live || this.disposed) return Promise.resolve();
    return live.resume().catch(() => undefined);
  }
}
