// The time the picture is drawn at. A swinging ball is drawn where it is when the listener hears
// the frame's moment (the heard clock), moved by the player's sound offset; frozen while paused,
// as far behind the frozen scene clock as the picture ran behind the audio clock. Input (press,
// pull, release) and return glides stay on the scene clock.

import { advanceHeardClock, type HeardClock, type OutputReading } from '../../sound/heard_clock.ts';
import { sceneClock, type Stage } from '../scene/stage_state.ts';

export interface PictureClock {
  heard: HeardClock | null;
  /** The last frame's picture time, seconds on the audio clock. */
  time: number;
  /** The heard clock's lag when the pause began: kept, so a paused picture never trembles. */
  pausedLag: number | null;
}

export function createPictureClock(): PictureClock {
  return { heard: null, time: 0, pausedLag: null };
}

/** The engine's output timing and the delay of its master bus, where it offers them. */
type ReadsOutput = { outputReading?(): OutputReading; masterDelay?(): number };

/** Advances the clock to the frame at `frameMs` and gives the picture time. */
export function advancePicture(stage: Stage, clock: PictureClock, frameMs: number): number {
  const engine = stage.engine as typeof stage.engine & ReadsOutput;
  // The limiter's look-ahead delays every sound on its way out, after the output's own latency
  // was measured, so the picture waits for it as it waits for the player's offset.
  const offset = stage.settings.soundOffset / 1000 + (engine.masterDelay?.() ?? 0);
  if (typeof engine.outputReading !== 'function') {
    clock.time = sceneClock(stage) - offset;
    return clock.time;
  }
  const heard = advanceHeardClock(clock.heard, engine.outputReading(), frameMs);
  clock.heard = heard;
  if (stage.paused) clock.pausedLag ??= heard.lag;
  else clock.pausedLag = null;
  clock.time = (stage.paused ? stage.pausedAt - (clock.pausedLag ?? heard.lag) : heard.time) - offset;
  return clock.time;
}
