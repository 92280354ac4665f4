// The stage's sound port while one chunk of an export renders. The chunk's context starts at its
// own time 0 (the start of the chunk's pre-roll) while the scene started long before: the stage
// loads the scene at the context's time 0 as it would on a start, and every schedule it
// registers is moved so that the scene's start (every ball's beat 0) lies at `sceneStart` on the
// chunk's clock. Only beats from the chunk's time 0 (or a later `begin`) up to `end` reach the
// engine: the ones before have rung out before the kept part of the chunk begins, the ones
// after lie past the end of the file (or, in a routine, belong to the next part's time).

import type { BeatSchedule, SoundEngine } from '../sound/index.ts';
import type { SoundTone } from '../sound/sound_types.ts';
import type { BallSchedule, SoundPort } from '../stage/scene/services.ts';
import { START_LEAD } from '../stage/scene/sounding.ts';

/** Beats of `schedule` in [from, to), as the engine asks for them. */
export function windowed(schedule: BeatSchedule, from: number, to: number): BeatSchedule {
  return {
    get beat_duration() {
      return schedule.beat_duration;
    },
    beats_until(horizon: number) {
      const all = schedule.beats_until(Math.min(horizon, to));
      const kept: number[] = [];
      for (let i = 0; i + 1 < all.length; i += 2) {
        if (all[i]! >= from && all[i]! < to) kept.push(all[i]!, all[i + 1]!);
      }
      return kept;
    },
  };
}

export function chunkPort(engine: SoundEngine, sceneStart: number, end: number, begin = 0): SoundPort {
  const registered = new Map<BallSchedule, BeatSchedule>();
  const inEngine = (schedule: BallSchedule) => registered.get(schedule) ?? schedule;
  return {
    now: () => engine.now(),
    // The stage's own lead, so that the move below is exact.
    startLead: () => START_LEAD,
    register(schedule: BallSchedule, tone: SoundTone) {
      // Registered at the context's time 0, beat 0 lies START_LEAD later.
      schedule.shift(sceneStart - engine.now() - START_LEAD);
      const seen = windowed(schedule, begin, end);
      registered.set(schedule, seen);
      engine.register(seen, tone);
    },
    unregister(schedule: BallSchedule) {
      engine.unregister(inEngine(schedule));
      registered.delete(schedule);
    },
    cancel: (schedule) => engine.cancel(inEngine(schedule)),
    setPaused: () => undefined,
    setMuted: () => undefined,
    setAccent: (style) => engine.setAccent(style),
    resume: () => undefined,
  };
}
