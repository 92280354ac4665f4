// The beats the engine has handed to the audio clock and that have not sounded yet, with the
// sources that will play them. Kept so that a pause can take them back (to hand them out again
// after it) and a restart can call them off, instead of letting them sound into a fading master
// or over the new schedule's first beat.

/** What can be called off: a source started at a time still to come. */
export interface Stoppable {
  stop(when?: number): void;
}

export interface HandedBeat {
  /** When it sounds, on the audio clock. */
  readonly time: number;
  /** What the schedule handed it out as (see strike_marks). */
  readonly mark: number;
  readonly sources: readonly Stoppable[];
}

export class HandedBeats<Key> {
  private readonly byKey = new Map<Key, HandedBeat[]>();

  add(key: Key, beat: HandedBeat): void {
    const list = this.byKey.get(key);
    if (list) list.push(beat);
    else this.byKey.set(key, [beat]);
  }

  /** Beats whose time has come are sounding: they ring to their own stop times, untouched. */
  settle(now: number): void {
    for (const [key, list] of this.byKey) {
      const waiting = list.filter((b) => b.time > now);
      if (waiting.length === 0) this.byKey.delete(key);
      else if (waiting.length < list.length) this.byKey.set(key, waiting);
    }
  }

  /**
   * Calls off the key's beats due after `time`: their sources stop before they start, so
   * nothing of them is heard. Gives them back, oldest first.
   */
  withdraw(key: Key, time: number): HandedBeat[] {
    const list = this.byKey.get(key);
    if (!list) return [];
    const off = list.filter((b) => b.time > time);
    const kept = list.filter((b) => b.time <= time);
    if (kept.length === 0) this.byKey.delete(key);
    else this.byKey.set(key, kept);
    for (const beat of off) for (const source of beat.sources) stopNow(source);
    return off;
  }

  /** Forgets the key's beats; they still sound. */
  forget(key: Key): void {
    this.byKey.delete(key);
  }

  /** Nothing waits to sound. */
  get empty(): boolean {
    return this.byKey.size === 0;
  }

  keys(): Key[] {
    return [...this.byKey.keys()];
  }
}

function stopNow(source: Stoppable): void {
  try {
    source.stop(0);
  } catch {
    // A source that was never started cannot be stopped, and will not be heard.
  }
}
