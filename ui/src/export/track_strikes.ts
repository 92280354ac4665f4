// Every strike of a track, in order, as the live engine would hand them out: each part's scene is
// loaded on a stage of its own when the track reaches it (and let go once it is over), its
// schedules are read a step at a time as the engine's scheduler reads them (each strike's ring
// from the schedule's beat length at that step, so the trainer's steps ring as they do live), and
// only the beats of the part's own time are kept. A strike lies on the first frame at or after its
// time, where a context starts a source. The steps fall on the track's own grid, never on a
// chunk's edge: the strikes do not depend on how the track is cut.

import { ringLength, strikeNotes, type BeatNotes } from '../sound/index.ts';
import type { StageLayout } from '../stage/scene/layout.ts';
import { START_LEAD } from '../stage/scene/sounding.ts';
import { closeStage } from './offline_stage.ts';
import { partSounds, type PartSounds } from './part_port.ts';
import { playPart, type PlacedPart } from './part_stage.ts';
import type { Stage } from '../stage/scene/stage_state.ts';

export interface Strike {
  /** The track's frame it starts on. */
  readonly frame: number;
  readonly notes: BeatNotes;
}

/** Seconds of track read from every schedule at a time. */
const STEP = 0.1;
/** A time computed a rounding away from a frame or a bar line still belongs to it. */
const ROUNDING = 1e-9;

/** The first frame at or after `seconds`, a rounding's worth early still counting as on it. */
export function frameAt(seconds: number, rate: number): number {
  return Math.max(0, Math.ceil(seconds * rate - ROUNDING * rate));
}

interface LoadedPart {
  readonly stage: Stage;
  readonly sounds: PartSounds;
  /** The track's seconds at the stage's time 0. */
  readonly offset: number;
  readonly from: number;
  readonly until: number;
}

export class TrackStrikes {
  private readonly waiting: PlacedPart[];
  private readonly loaded: LoadedPart[] = [];
  /** Strikes read and not yet taken, in frame order. */
  private pending: Strike[] = [];
  private step = 0;

  constructor(
    parts: readonly PlacedPart[],
    private readonly rate: number,
    /** Frames of the track: nothing on or after its end is struck. */
    private readonly frames: number,
    private readonly layout: StageLayout,
    private readonly seed: number,
  ) {
    this.waiting = [...parts];
  }

  /** Every strike on a frame before `end` not taken before, in frame order. */
  take(end: number): Strike[] {
    // A strike on a frame before `end` has its time before end / rate.
    const until = Math.min(end, this.frames) / this.rate;
    while (this.step * STEP <= until) this.readStep();
    const cut = this.pending.findIndex((s) => s.frame >= end);
    const taken = cut < 0 ? this.pending : this.pending.slice(0, cut);
    this.pending = cut < 0 ? [] : this.pending.slice(cut);
    return taken;
  }

  /** Lets go of every stage still loaded. */
  close(): void {
    for (const part of this.loaded.splice(0)) closeStage(part.stage);
  }

  private readStep(): void {
    const horizon = (this.step + 1) * STEP;
    this.step++;
    while (this.waiting.length > 0 && this.waiting[0]!.span.from < horizon) this.load(this.waiting.shift()!);
    const read: Strike[] = [];
    for (const part of this.loaded) {
      const accent = part.sounds.accent();
      for (const [schedule, tone] of part.sounds.schedules) {
        const ring = ringLength(schedule.beat_duration);
        const beats = schedule.beats_until(horizon - part.offset);
        for (let i = 0; i + 1 < beats.length; i += 2) {
          const time = beats[i]! + part.offset;
          if (time < part.from - ROUNDING || time >= part.until - ROUNDING) continue;
          const frame = frameAt(time, this.rate);
          if (frame >= this.frames) continue;
          read.push({ frame, notes: strikeNotes(tone, beats[i + 1]!, accent, ring) });
        }
      }
    }
    for (let i = this.loaded.length - 1; i >= 0; i--) {
      if (this.loaded[i]!.until > horizon) continue;
      closeStage(this.loaded[i]!.stage);
      this.loaded.splice(i, 1);
    }
    // Stable: strikes on one frame keep the order they were read in.
    this.pending = [...this.pending, ...read].sort((a, b) => a.frame - b.frame);
  }

  private load({ part, span }: PlacedPart): void {
    const sounds = partSounds();
    const played = playPart(part, sounds.port, this.layout, this.seed);
    // Beat 0 lies START_LEAD after the stage's time 0, and at `beatZero` on the track.
    this.loaded.push({
      stage: played.stage,
      sounds,
      offset: span.beatZero - START_LEAD,
      from: span.from,
      until: span.until,
    });
  }
}
