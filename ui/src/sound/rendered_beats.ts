// A pendulum strikes the same beat again and again: the same notes, the same strength, the same
// ring. Building that beat from live sources costs the page's thread a source, a gain stage and
// their automation per partial, 1.5 to 2 ms for an Organ triad, and twelve of them can fall on
// one beat. So each distinct beat is rendered once, offline, by the very recipes that would have
// played it live, and from then on it is struck as one buffer source with its exact start and a
// fixed stop. Until its rendering is ready, a beat is played live.

import { finite } from './automation.ts';
import { recordingRates, type BeatNotes } from './beat_notes.ts';
import { slowedPastOctave } from './sample_table.ts';
import {
  playVoice,
  recordingOf,
  sampleBurst,
  samplePeak,
  STRIKE_STOP,
  TAIL,
  voiceLength,
  type VoiceBus,
} from './voices.ts';

/** What a rendering reads from the engine; buffers are shared with it, never copied. */
export type RenderSource = Pick<VoiceBus, 'noise' | 'buffers'> & { readonly sampleRate: number };

/** Bytes a rendering holds: 32-bit samples, every channel. */
export function renderingBytes(buffer: Pick<AudioBuffer, 'length' | 'numberOfChannels'>): number {
  return buffer.length * buffer.numberOfChannels * 4;
}

/** Channels differing by no more than this (a few steps of 16 bits: dither) are one signal. */
const DUAL_MONO = 1e-4;
const channelsOf = new WeakMap<AudioBuffer, number>();

/** 1 for a recording that is mono or carries the same signal on both sides, else its channel count. */
export function distinctChannels(recording: AudioBuffer): number {
  let known = channelsOf.get(recording);
  if (known === undefined) {
    known = recording.numberOfChannels;
    if (known === 2) {
      const [left, right] = [recording.getChannelData(0), recording.getChannelData(1)];
      let same = true;
      for (let i = 0; i < left.length && same; i++) same = Math.abs(left[i]! - right[i]!) <= DUAL_MONO;
      if (same) known = 1;
    }
    channelsOf.set(recording, known);
  }
  return known;
}

/**
 * The longest ring the engine gives a beat (ringLength): no strike hears a recording past it, so
 * a recording slowed far down (a Bell two octaves under its root lasts 42 s) is cut there.
 */
export const LONGEST_RING = 7;

/** A few frames past the last one a rate reaches, for the playhead's interpolation. */
const END_FRAMES = 2;

/**
 * A beat that plays a recording, rendered at unit level and without its envelope (beat_strike
 * applies both): each note's recording at its rate to its end, plus the burst where a note is
 * slowed past an octave. It is as long as the slowest note's recording, or the longest ring, and
 * mono where the recording is.
 */
function renderRecording(
  source: RenderSource,
  recording: AudioBuffer,
  notes: BeatNotes,
): Promise<AudioBuffer> {
  const rates = recordingRates(notes, recording);
  const burst = rates.some(slowedPastOctave);
  const heard = Math.min(LONGEST_RING + TAIL, Math.max(...rates.map((rate) => recording.duration / rate)));
  const seconds = Math.max(burst ? STRIKE_STOP : 0, heard);
  const ctx = new OfflineAudioContext(
    distinctChannels(recording),
    Math.ceil(seconds * source.sampleRate) + END_FRAMES,
    source.sampleRate,
  );
  const bus: VoiceBus = { ctx, master: ctx.destination, noise: source.noise, buffers: source.buffers };
  // The burst's own envelope depends on its level, so it is built at its live level and
  // divided by the recording's peak here, which the strike multiplies back.
  const unit = ctx.createGain();
  unit.gain.value = 1 / samplePeak(notes.strong, notes.gain);
  unit.connect(ctx.destination);
  for (const rate of rates) {
    const note = ctx.createBufferSource();
    note.buffer = recording;
    note.playbackRate.value = rate;
    note.connect(ctx.destination);
    note.start(0);
    if (slowedPastOctave(rate)) sampleBurst({ ...bus, master: unit }, 0, notes.strong, notes.gain);
  }
  return ctx.startRendering();
}

/**
 * The beat exactly as the live recipes build it, struck at 0 on a context of its own; for a
 * recording, everything but its level and envelope, which are applied when it is struck.
 */
export async function renderBeat(source: RenderSource, notes: BeatNotes): Promise<AudioBuffer> {
  const seconds = voiceLength(source, notes.material, notes.ringLength);
  if (!finite(seconds, ...notes.frequencies, notes.gain) || notes.frequencies.length === 0) {
    throw new RangeError('a beat without a finite length, pitch or level has nothing to render');
  }
  const recording = recordingOf(source, notes.material);
  if (recording) return renderRecording(source, recording, notes);
  const ctx = new OfflineAudioContext(
    1,
    Math.max(1, Math.ceil(seconds * source.sampleRate)),
    source.sampleRate,
  );
  const bus: VoiceBus = { ctx, master: ctx.destination, noise: source.noise, buffers: source.buffers };
  for (const frequency of notes.frequencies) {
    playVoice(bus, 0, notes.strong, notes.material, frequency, notes.ringLength, notes.gain);
  }
  return ctx.startRendering();
}

/** Runs a step later, as its own task; tests step it by hand. */
export type Defer = (step: () => void) => void;

const nextTask: Defer = (step) => {
  setTimeout(step, 0);
};

/** Whoever asked for a rendering: the engine passes the pendulum's schedule. */
export type Owner = object;

interface Job {
  readonly key: string;
  readonly notes: BeatNotes;
  /** Pendulums still waiting for it; none left means nobody will strike it. */
  readonly owners: Set<Owner>;
  /** Asked for by a beat without an owner: kept whoever leaves. */
  kept: boolean;
}

/**
 * Renderings kept, least recently struck first out, within a budget in bytes. Building a
 * rendering's graph costs the page's thread what building the beat live does, so renderings are
 * made one at a time, each in a task of its own, never inside the scheduler step that asked for
 * it; one still queued when every pendulum that asked for it has gone is dropped unmade.
 */
export class RenderedBeats {
  private readonly ready = new Map<string, AudioBuffer>();
  /** Keys ready, queued or rendering; a key whose rendering failed stays here and plays live. */
  private readonly asked = new Set<string>();
  private readonly queue: Job[] = [];
  private working = false;
  private bytes = 0;
  private generation = 0;

  /** `render` makes a beat's buffer; `budgetBytes` bounds the bytes held, over all channels. */
  constructor(
    private readonly render: (notes: BeatNotes) => Promise<AudioBuffer>,
    private readonly budgetBytes: number,
    private readonly defer: Defer = nextTask,
  ) {}

  /** The rendering of this beat when it is ready; striking it keeps it longest. */
  take(key: string): AudioBuffer | undefined {
    const buffer = this.ready.get(key);
    if (buffer) {
      this.ready.delete(key);
      this.ready.set(key, buffer);
    }
    return buffer;
  }

  /** Queues this beat for rendering unless it is ready or on its way; `owner` is who will strike it. */
  prepare(key: string, notes: BeatNotes, owner?: Owner): void {
    if (this.asked.has(key)) {
      const job = this.queue.find((j) => j.key === key);
      if (job && owner) job.owners.add(owner);
      else if (job) job.kept = true;
      return;
    }
    this.asked.add(key);
    this.queue.push({ key, notes, owners: new Set(owner ? [owner] : []), kept: !owner });
    if (!this.working) {
      this.working = true;
      this.defer(() => this.next());
    }
  }

  /** `owner` strikes no more: renderings only it still waited for are dropped before they are made. */
  release(owner: Owner): void {
    for (let i = this.queue.length - 1; i >= 0; i--) {
      const job = this.queue[i]!;
      if (!job.owners.delete(owner) || job.owners.size > 0 || job.kept) continue;
      this.queue.splice(i, 1);
      this.asked.delete(job.key);
    }
  }

  /** True while renderings are queued or under way. */
  get busy(): boolean {
    return this.working;
  }

  /** Bytes held by the renderings ready. */
  size(): number {
    return this.bytes;
  }

  /** Forgets every rendering and drops those queued or under way: what they were made from has changed. */
  clear(): void {
    this.generation++;
    this.ready.clear();
    this.asked.clear();
    this.queue.length = 0;
    this.bytes = 0;
  }

  private next(): void {
    const job = this.queue.shift();
    if (!job) {
      this.working = false;
      return;
    }
    const { key, notes } = job;
    const generation = this.generation;
    // A render that throws at once fails like one that rejects, and the queue goes on.
    new Promise<AudioBuffer>((resolve) => resolve(this.render(notes)))
      .then(
        (buffer) => {
          if (generation === this.generation) this.keep(key, buffer);
        },
        () => undefined,
      )
      .finally(() => this.defer(() => this.next()));
  }

  private keep(key: string, buffer: AudioBuffer): void {
    // One that could never fit would only empty the cache; its key stays asked, so it plays live.
    if (renderingBytes(buffer) > this.budgetBytes) return;
    this.ready.set(key, buffer);
    this.bytes += renderingBytes(buffer);
    for (const [old, held] of this.ready) {
      if (this.bytes <= this.budgetBytes) return;
      this.ready.delete(old);
      this.asked.delete(old);
      this.bytes -= renderingBytes(held);
    }
  }
}

/**
 * Strikes a rendered beat at `time`, whole. A beat handed out after its time starts at once from
 * its beginning: joining the rendering where the clock already is would lose the attack and start
 * on a sample far from zero, a click. Gives the source, or null when `time` is not finite.
 */
export function strikeRendered(
  bus: Pick<VoiceBus, 'ctx' | 'master'>,
  buffer: AudioBuffer,
  time: number,
): AudioBufferSourceNode | null {
  if (!finite(time)) return null;
  const source = bus.ctx.createBufferSource();
  source.buffer = buffer;
  source.connect(bus.master);
  const start = Math.max(0, time, bus.ctx.currentTime);
  source.start(start, 0);
  source.stop(start + buffer.duration);
  return source;
}
