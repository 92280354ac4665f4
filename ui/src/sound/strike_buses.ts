// Where the beats' sources meet before the master. A pause fades what is sounding to silence,
// and on resume that ring swells back gently; a beat struck after the resume must not sound
// inside that swell, or one due right at the resume comes out faint or not at all. So each
// pause closes the bus its strikes rang on, and the beats struck after it start on a fresh bus
// at full level. A closed bus is let go once everything struck on it has stopped.

import { approach } from './automation.ts';
import { SILENCE_FLOOR } from './voice_models.ts';

interface Bus {
  readonly node: GainNode;
  /** When the last sound struck on it has ended, on the audio clock. */
  until: number;
}

export class StrikeBuses {
  /** Where beats are struck until the next pause; made when the first is struck. */
  private open: Bus | null = null;
  /** Buses closed by a pause, still ringing. */
  private readonly closed: Bus[] = [];

  constructor(private readonly master: AudioNode) {}

  /** The node to connect the sources of a beat heard until `until` to. */
  take(until: number): AudioNode {
    if (!this.open) {
      const node = this.master.context.createGain();
      node.connect(this.master);
      this.open = { node, until };
    }
    this.open.until = Math.max(this.open.until, until);
    return this.open.node;
  }

  /** Fades everything sounding towards silence from `at`; later strikes go to a fresh bus. */
  pause(at: number, timeConstant: number): void {
    if (this.open) this.closed.push(this.open);
    this.open = null;
    for (const bus of this.closed) approach(bus.node.gain, SILENCE_FLOOR, at, timeConstant);
  }

  /** Lets what still rings from before the pause swell back from `at`. */
  resume(at: number, timeConstant: number): void {
    for (const bus of this.closed) approach(bus.node.gain, 1, at, timeConstant);
  }

  /** Disconnects the closed buses whose sounds have all ended by `now`. */
  release(now: number): void {
    for (let i = this.closed.length - 1; i >= 0; i--) {
      const bus = this.closed[i]!;
      if (bus.until >= now) continue;
      bus.node.disconnect();
      this.closed.splice(i, 1);
    }
  }

  /** When the last sound struck so far ends, on the audio clock; -Infinity before any. */
  get ringsUntil(): number {
    let until = this.open ? this.open.until : Number.NEGATIVE_INFINITY;
    for (const bus of this.closed) until = Math.max(until, bus.until);
    return until;
  }

  /** Every bus a pause closed has been let go. */
  get settled(): boolean {
    return this.closed.length === 0;
  }

  /** Buses connected to the master, open or closed (for tests). */
  get count(): number {
    return this.closed.length + (this.open ? 1 : 0);
  }
}
