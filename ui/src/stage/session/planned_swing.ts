// A swinging ball under the practice tools: its motion and its schedule read the ball's beat
// plan (music/practice/beat_plan), which the tempo trainer changes ahead of time on turning
// points, and its schedule leaves out the beats the gap trainer rests. Strikes and marks follow
// the same rhythm rules as the core's schedule: subdivisions at k + j/n beats, silent beats and
// their subdivisions never handed out. Also the count-in's clicks, a schedule of its own.

import { StrikeMark } from '../../core/strike_marks.ts';
import { BeatLevel, beatLevelOf, clampSubdivision, readAccents } from '../../music/rhythm.ts';
import { angleAt, beatLength, beatTime, shifted, type BeatPlan } from '../../music/practice/beat_plan.ts';
import type { CountInClick } from '../../music/practice/count_in.ts';
import type { BallMotion, BallSchedule } from '../scene/services.ts';

/** Where a planned ball keeps its plan; the trainer replaces it as it steps. */
export interface PlanHolder {
  plan: BeatPlan | null;
}

export interface PlanRules {
  /** Lets the trainer place every step due before the horizon. */
  before(horizon: number): void;
  /** The bar rule's length (the schedule's beats per bar): beats 0, n, 2n, ... are strong. */
  ruleBar(): number;
  /** Whether beat k, falling at t, rests (gap trainer). */
  rests(beat: number, t: number): boolean;
}

/** More strikes than any horizon the engine asks for can hold; a bad plan cannot spin forever. */
const MAX_STRIKES = 4096;

function markOf(level: BeatLevel): number {
  if (level === BeatLevel.Strong) return StrikeMark.Strong;
  return level === BeatLevel.Medium ? StrikeMark.Medium : StrikeMark.Normal;
}

export class PlannedSchedule implements BallSchedule {
  private next = 0;
  private sub = 0;
  private subdivision = 1;
  private accents: BeatLevel[] | null = null;
  /** The strikes the gap trainer rested in the last hand-out (time, mark, ...): never sounded,
   *  still due to a player keeping time through the rest. */
  rested: number[] = [];

  constructor(
    private readonly holder: PlanHolder,
    private readonly rules: PlanRules,
  ) {}

  get beat_duration(): number {
    return this.holder.plan ? beatLength(this.holder.plan, this.next) : 1;
  }

  beats_until(horizon: number): number[] {
    this.rested = [];
    if (!Number.isFinite(horizon)) return [];
    this.rules.before(horizon);
    const plan = this.holder.plan;
    if (!plan) return [];
    const out: number[] = [];
    for (let n = 0; n < MAX_STRIKES; n++) {
      const k = this.next;
      const onBeat = beatTime(plan, k);
      const t = onBeat + (this.sub * beatLength(plan, k)) / this.subdivision;
      if (!(t < horizon)) break;
      const level = beatLevelOf(this.accents, k, this.rules.ruleBar());
      if (level !== BeatLevel.Silent) {
        const mark = this.sub === 0 ? markOf(level) : StrikeMark.Subdivision;
        (this.rules.rests(k, onBeat) ? this.rested : out).push(t, mark);
      }
      if (++this.sub >= this.subdivision) {
        this.sub = 0;
        this.next++;
      }
    }
    return out;
  }

  shift(seconds: number): void {
    if (this.holder.plan) this.holder.plan = shifted(this.holder.plan, seconds);
  }

  /** From the next strike not handed out, as the core's schedule does: a new subdivision goes on
   *  from its first strike not earlier in the beat than that one, so none comes twice or late. */
  set_rhythm(subdivision: number, accents: readonly number[] | null): void {
    const n = clampSubdivision(subdivision);
    this.accents = readAccents(accents);
    if (n === this.subdivision) return;
    this.sub = Math.ceil((this.sub * n) / this.subdivision);
    this.subdivision = n;
    if (this.sub >= n) {
      this.sub = 0;
      this.next++;
    }
  }

  free(): void {}
}

export function plannedMotion(holder: PlanHolder): BallMotion {
  return {
    angle_at: (t) => (holder.plan ? angleAt(holder.plan, t) : 0),
    free: () => {},
  };
}

/** The count-in's clicks, handed out once each, the first of each bar strong. */
export class ClickSchedule implements BallSchedule {
  private next = 0;

  constructor(
    private readonly clicks: CountInClick[],
    readonly beat_duration: number,
  ) {}

  beats_until(horizon: number): number[] {
    const out: number[] = [];
    while (this.next < this.clicks.length && this.clicks[this.next]!.time < horizon) {
      const c = this.clicks[this.next++]!;
      out.push(c.time, c.accented ? StrikeMark.Strong : StrikeMark.Normal);
    }
    return out;
  }

  shift(seconds: number): void {
    for (const c of this.clicks) c.time += seconds;
  }

  set_rhythm(): void {}
  free(): void {}
}
