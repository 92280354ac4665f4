// The page's one sound engine. Its audio clock is the time base of the whole stage. Every 25 ms
// it hands each registered schedule's beats of the next 0.1 s to the voice recipes, stamped
// with their exact times, so timing depends on neither the frame rate nor timer jitter.

import { clamp } from '../shared/numbers.ts';
import { approach } from './automation.ts';
import { beatKey, beatNotes } from './beat_notes.ts';
import { MATERIAL_COUNT } from './materials.ts';
import { createNoise } from './noise.ts';
import { decodeRecordings, type Recordings } from './recordings.ts';
import { SILENCE_FLOOR } from './voice_models.ts';
import { RenderedBeats, renderBeat, strikeRendered } from './rendered_beats.ts';
import type { AccentStyle, SoundTone } from './sound_types.ts';
import { playVoice, type VoiceBus } from './voices.ts';
import type { OutputReading } from './heard_clock.ts';
import { readOutput } from './output_reading.ts';
import { createRenderAhead, observeClock, startLead, type RenderAhead } from './render_ahead.ts';

/** What the engine needs of a beat schedule (the core's WasmSchedule). */
export interface BeatSchedule {
  /** Seconds per beat. */
  readonly beat_duration: number;
  /** Every beat not handed out before, earlier than `horizon`: time, accent flag, time, ... */
  beats_until(horizon: number): ArrayLike<number>;
}

export interface SoundEngineOptions {
  /** The context to play into; by default a new one with default options. */
  context?: AudioContext;
  /** The noise burst's randomness; benchmarks fix it to make every onset a clean step. */
  random?: () => number;
  /** The frame clock in ms, read with the audio clock to see how far the context renders ahead. */
  frameClock?: () => number;
}

export const MASTER_LEVEL = 0.8;
export const TICK_MS = 25;
export const LOOK_AHEAD = 0.1;
const GAIN_TIME_CONSTANT = 0.02;
const RING_BEATS = 2.2;
const RING_MIN = 0.25;
const RING_MAX = 7;
/** Seconds of rendered beats kept: weak and strong beats of twelve pendulums at the longest ring. */
const RENDERED_SECONDS = 200;
/** Beat 0 comes this long after a start where the context renders closely enough. */
export const START_LEAD = 0.06;
/**
 * Beyond the context's largest leap: a leap seen between two scheduler steps understates its
 * burst by up to a step (25 ms), and the note needs a moment to reach the rendering thread.
 */
const START_MARGIN = 0.05;

/** How long a beat may ring: 2.2 beats, within 0.25..7 s. */
export function ringLength(beatDuration: number): number {
  return clamp(RING_BEATS * beatDuration, RING_MIN, RING_MAX);
}

const NO_RECORDINGS: Recordings = new Array<null>(MATERIAL_COUNT).fill(null);

export class SoundEngine implements VoiceBus {
  readonly ctx: AudioContext;
  readonly master: GainNode;
  readonly noise: AudioBuffer;
  /** The registry, in insertion order, keyed by the schedule object itself. */
  readonly metronomes = new Map<BeatSchedule, SoundTone>();
  buffers: Recordings = NO_RECORDINGS;
  muted = false;
  paused = false;
  accent: AccentStyle = 'soft';
  /** Beats rendered once and struck as one source each; see rendered_beats. */
  readonly rendered: RenderedBeats;
  private renderAhead: RenderAhead = createRenderAhead();
  private readonly frameClock: () => number;

  constructor(options: SoundEngineOptions = {}) {
    this.ctx = options.context ?? new AudioContext();
    this.master = this.ctx.createGain();
    this.master.gain.value = MASTER_LEVEL;
    this.master.connect(this.ctx.destination);
    this.noise = createNoise(this.ctx, options.random);
    this.frameClock = options.frameClock ?? (() => performance.now());
    this.rendered = new RenderedBeats(
      (notes) =>
        renderBeat({ noise: this.noise, buffers: this.buffers, sampleRate: this.ctx.sampleRate }, notes),
      RENDERED_SECONDS * this.ctx.sampleRate,
    );
    setInterval(() => this.tick(), TICK_MS);
    this.ctx.addEventListener('statechange', () => {
      if (!this.paused && this.ctx.state !== 'running') this.askToRun();
    });
    void this.loadSamples();
  }

  /** The audio clock, in seconds. */
  now(): number {
    return this.ctx.currentTime;
  }

  /** How long after now beat 0 of a start can go and still sound whole. */
  startLead(): number {
    return startLead(this.renderAhead, START_LEAD, START_MARGIN);
  }

  /** What the output reports of its timing, for the heard clock. */
  outputReading(): OutputReading {
    return readOutput(this.ctx);
  }

  /** Asks a context that is not running to run, and waits until it does. */
  async resume(): Promise<void> {
    if (this.ctx.state !== 'running') await this.askToRun();
  }

  /** Also starts rendering the pendulum's weak and accented beats, so that few are built live. */
  register(schedule: BeatSchedule, tone: SoundTone): void {
    this.metronomes.set(schedule, tone);
    // Beat 0 is placed now, before any rendering is queued or the next step comes round: on a
    // busy page that step can come after beat 0's time. A start may lead by more than the
    // look-ahead where the context renders far ahead; its beat 0 is placed now all the same.
    this.tick(this.startLead() + 0.01);
    const ring = ringLength(schedule.beat_duration);
    // Beat 0 is accented and comes first.
    for (const accented of [true, false]) {
      const notes = beatNotes(tone, accented, this.accent, ring);
      this.rendered.prepare(beatKey(notes), notes);
    }
  }

  /** Stops further beats only: notes already handed out ring to their own stop times. */
  unregister(schedule: BeatSchedule): void {
    this.metronomes.delete(schedule);
  }

  setMuted(muted: boolean): void {
    this.muted = muted;
    this.applyGain();
  }

  setPaused(paused: boolean): void {
    this.paused = paused;
    this.applyGain();
  }

  /** Takes effect from the next beat handed out. */
  setAccent(accent: AccentStyle): void {
    this.accent = accent;
  }

  /** Glides the master towards silence or full level from its current value, never jumping. */
  applyGain(): void {
    const target = this.muted || this.paused ? SILENCE_FLOOR : MASTER_LEVEL;
    approach(this.master.gain, target, this.now(), GAIN_TIME_CONSTANT);
  }

  /** Decodes every recording at once and swaps them in together when all have settled. */
  async loadSamples(): Promise<void> {
    this.buffers = await decodeRecordings(this.ctx);
    // Beats rendered so far played the partials where a recording now plays.
    this.rendered.clear();
  }

  /** The scheduler step: every beat before now + 0.1 s (or `reach`), schedule by schedule, in registry order. */
  tick(reach = LOOK_AHEAD): void {
    this.renderAhead = observeClock(this.renderAhead, this.now(), this.frameClock());
    if (this.paused) return;
    const horizon = this.now() + Math.max(LOOK_AHEAD, reach);
    for (const [schedule, tone] of this.metronomes) {
      const ring = ringLength(schedule.beat_duration);
      const beats = schedule.beats_until(horizon);
      for (let i = 0; i + 1 < beats.length; i += 2) this.click(beats[i]!, beats[i + 1]! > 0.5, tone, ring);
    }
  }

  /** One beat as notes: the tone's chord at 1/sqrt(n) each, with the accent applied. */
  click(time: number, accented: boolean, tone: SoundTone, ring: number): void {
    const notes = beatNotes(tone, accented, this.accent, ring);
    const key = beatKey(notes);
    const rendering = this.rendered.take(key);
    if (rendering) {
      strikeRendered(this, rendering, time);
      return;
    }
    this.rendered.prepare(key, notes);
    for (const frequency of notes.frequencies)
      playVoice(this, time, notes.strong, notes.material, frequency, ring, notes.gain);
  }

  private askToRun(): Promise<void> {
    return this.ctx.resume().catch(() => undefined);
  }
}
