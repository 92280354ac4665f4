// A pendulum strikes the same beat again and again: the same notes, the same strength, the same
// ring. Building that beat from live sources costs the page's thread a source, a gain stage and
// their automation per partial, 1.5 to 2 ms for an Organ triad, and twelve of them can fall on
// one beat. So each distinct beat is rendered once, offline, by the very recipes that would have
// played it live, and from then on it is struck as one buffer source with its exact start and a
// fixed stop. Until its rendering is ready, a beat is played live.

import { finite } from './automation.ts';
import type { BeatNotes } from './beat_notes.ts';
import { playVoice, voiceLength, type VoiceBus } from './voices.ts';

/** What a rendering reads from the engine; buffers are shared with it, never copied. */
export type RenderSource = Pick<VoiceBus, 'noise' | 'buffers'> & { readonly sampleRate: number };

/** The beat exactly as the live recipes build it, struck at 0 on a context of its own. */
export async function renderBeat(source: RenderSource, notes: BeatNotes): Promise<AudioBuffer> {
  const seconds = voiceLength(source, notes.material, notes.ringLength);
  if (!finite(seconds, ...notes.frequencies, notes.gain) || notes.frequencies.length === 0) {
    throw new RangeError('a beat without a finite length, pitch or level has nothing to render');
  }
  const recording = source.buffers[notes.material];
  const ctx = new OfflineAudioContext(
    recording?.numberOfChannels ?? 1,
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

/**
 * Renderings kept, least recently struck first out. Building a rendering's graph costs the page's
 * thread what building the beat live does, so renderings are made one at a time, each in a task
 * of its own, never inside the scheduler step that asked for it.
 */
export class RenderedBeats {
  private readonly ready = new Map<string, AudioBuffer>();
  /** Keys ready, queued or rendering; a key whose rendering failed stays here and plays live. */
  private readonly asked = new Set<string>();
  private readonly queue: [key: string, notes: BeatNotes][] = [];
  private working = false;
  private frames = 0;
  private generation = 0;

  /** `render` makes a beat's buffer; `budgetFrames` bounds the frames held, over all channels. */
  constructor(
    private readonly render: (notes: BeatNotes) => Promise<AudioBuffer>,
    private readonly budgetFrames: number,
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

  /** Queues this beat for rendering unless it is ready or on its way. */
  prepare(key: string, notes: BeatNotes): void {
    if (this.asked.has(key)) return;
    this.asked.add(key);
    this.queue.push([key, notes]);
    if (!this.working) {
      this.working = true;
      this.defer(() => this.next());
    }
  }

  /** Forgets every rendering and drops those queued or under way: what they were made from has changed. */
  clear(): void {
    this.generation++;
    this.ready.clear();
    this.asked.clear();
    this.queue.length = 0;
    this.frames = 0;
  }

  private next(): void {
    const job = this.queue.shift();
    if (!job) {
      this.working = false;
      return;
    }
    const [key, notes] = job;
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
    this.ready.set(key, buffer);
    this.frames += buffer.length * buffer.numberOfChannels;
    for (const [old, held] of this.ready) {
      if (this.frames <= this.budgetFrames) return;
      this.ready.delete(old);
      this.asked.delete(old);
      this.frames -= held.length * held.numberOfChannels;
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
