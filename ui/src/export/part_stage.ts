// One part of an export on a stage of its own (a scene is one part): its scene loaded as the
// stage loads it, every swinging ball at the part's share of its tempo, and the part's count-in
// clicked before beat 0 at the lead ball's beat, accented on each bar's first click, as live.

import { countInClicks } from '../music/practice/count_in.ts';
import { clampTempo } from '../shared/ranges.ts';
import { ClickSchedule } from '../stage/scene/planned_swing.ts';
import { leadBarLength } from '../stage/scene/practice_run.ts';
import { leadBall } from '../stage/scene/routine_steps.ts';
import type { SoundPort } from '../stage/scene/services.ts';
import { ballTone, START_LEAD, startSounding, syncFromGesture } from '../stage/scene/sounding.ts';
import type { StageLayout } from '../stage/scene/layout.ts';
import type { Stage } from '../stage/scene/stage_state.ts';
import { closeStage, defaultLayout, leadBar, playScene } from './offline_stage.ts';
import { partSounds } from './part_port.ts';
import type { ExportPart } from './routine_request.ts';
import type { PartSpan } from './routine_timeline.ts';

export interface PlayedPart {
  readonly stage: Stage;
  /** Seconds of the count-in before beat 0. */
  readonly countIn: number;
  /** Seconds from beat 0 to the lead ball's first beat. */
  readonly leadOffset: number;
  /** Seconds of the lead ball's bar; null when no ball swings. */
  readonly bar: number | null;
}

/**
 * The part loaded on `port`, beat 0 `START_LEAD` after the port's time 0 as a start places it
 * (the track moves it where the part lies), its count-in before that.
 */
export function playPart(
  part: ExportPart,
  port: SoundPort,
  layout: StageLayout = defaultLayout(),
  seed = 1,
): PlayedPart {
  const stage = playScene(part.scene, port, layout, seed);
  const share = part.tempo / 100;
  if (share !== 1) {
    for (const ball of stage.scene) {
      if (!ball.sounding) continue;
      ball.gesture.set_tempo(clampTempo(ball.gesture.bpm * share));
      syncFromGesture(stage, ball);
      startSounding(stage, ball);
    }
  }
  const lead = leadBall(stage.scene);
  const bar = leadBar(stage);
  if (!lead?.schedule || bar === null) return { stage, countIn: 0, leadOffset: 0, bar: null };
  const beat = lead.schedule.beat_duration;
  const clicks = countInClicks(0, beat, part.countIn, leadBarLength(stage, lead));
  const countIn = clicks.length * beat;
  if (clicks.length > 0) {
    for (const click of clicks) click.time += START_LEAD - countIn;
    const tone = ballTone(stage, lead);
    port.register(new ClickSchedule(clicks, beat), { ...tone, intervals: [] });
  }
  return { stage, countIn, leadOffset: lead.start - START_LEAD, bar };
}

/** What a part is on a track, without its stage. */
export type PartShape = Omit<PlayedPart, 'stage'>;

/** The part's count-in, lead offset and bar: learnt by loading it once, on a stage let go at once. */
export function partShape(part: ExportPart, layout: StageLayout, seed: number): PartShape {
  const { stage, ...shape } = playPart(part, partSounds().port, layout, seed);
  closeStage(stage);
  return shape;
}

/** A routine's part with its place on the track. */
export interface PlacedPart {
  readonly part: ExportPart;
  readonly span: PartSpan;
}
