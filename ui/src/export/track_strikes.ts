// Every strike of a track, in order, as the live engine would hand them out: the source played on
// a stage of its own (played_track), its schedules read a step at a time as the engine's scheduler
// reads them (each strike's ring from the schedule's beat length at that step, so the trainer's
// steps ring as they do live). A strike lies on the first frame at or after its time, where a
// context starts a source. The steps fall on the track's own grid, never on a chunk's edge: the
// strikes do not depend on how the track is cut.

import type { BeatNotes } from '../sound/index.ts';
import type { StageLayout } from '../stage/scene/layout.ts';
import type { ExportSource } from './export_request.ts';
import { PlayedTrack, ROUNDING } from './played_track.ts';

export interface Strike {
  /** The track's frame it starts on. */
  readonly frame: number;
  readonly notes: BeatNotes;
}

/** The first frame at or after `seconds`, a rounding's worth early still counting as on it. */
export function frameAt(seconds: number, rate: number): number {
  return Math.max(0, Math.ceil(seconds * rate - ROUNDING * rate));
}

export class TrackStrikes {
  private readonly track: PlayedTrack | null;
  /** Strikes read and not yet taken, in frame order. */
  private pending: Strike[] = [];

  constructor(
    source: ExportSource,
    private readonly rate: number,
    /** Frames of the track: nothing on or after its end is struck. */
    private readonly frames: number,
    layout: StageLayout,
    seed: number,
  ) {
    const played = PlayedTrack.play(source, layout, seed);
    this.track = played.ok ? played.value : null;
  }

  /** Every strike on a frame before `end` not taken before, in frame order. */
  take(end: number): Strike[] {
    // A strike on a frame before `end` has its time before end / rate.
    const until = Math.min(end, this.frames) / this.rate;
    while (this.track && this.track.reached <= until) this.readStep(this.track);
    const cut = this.pending.findIndex((s) => s.frame >= end);
    const taken = cut < 0 ? this.pending : this.pending.slice(0, cut);
    this.pending = cut < 0 ? [] : this.pending.slice(cut);
    return taken;
  }

  /** Lets go of the stage. */
  close(): void {
    this.track?.close();
  }

  private readStep(track: PlayedTrack): void {
    const read: Strike[] = [];
    for (const beat of track.next()) {
      const frame = frameAt(beat.time, this.rate);
      if (frame < this.frames) read.push({ frame, notes: beat.notes });
    }
    // Stable: strikes on one frame keep the order they were read in.
    this.pending = [...this.pending, ...read].sort((a, b) => a.frame - b.frame);
  }
}
