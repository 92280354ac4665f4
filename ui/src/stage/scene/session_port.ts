// What the scene's own operations ask of the practice session that runs on it (stage/session/):
// a beat plan for a starting swing, the count-in's clicks, word that a ball stopped. The session is
// built on the scene, so the scene reaches it only through this port, handed in with the stage.

import type { CountInCause } from '../../music/practice/count_in.ts';
import type { Ball } from './ball.ts';
import type { BallMotion, BallSchedule, SoundTone } from './services.ts';

export interface Swing {
  motion: BallMotion;
  schedule: BallSchedule;
}

export interface SessionPort {
  /** The swing of a ball whose beat 0 falls at `start`, on the session's beat plan; null where the
   *  practice tools leave beat times alone and the core's own schedule plays it. */
  plannedSwing(ball: Ball, tempo: number, start: number): Swing | null;
  /** Starts the count-in's clicks at `first` for the lead `lead` where the settings and `cause`
   *  ask for one; the seconds it takes (0 for none). `beat`: the click's length, the lead's beat
   *  at `first` unless given. */
  countIn(lead: Ball, tone: SoundTone, cause: CountInCause, first: number, beat?: number): number;
  /** The ball has stopped sounding: whatever the session planned for it is let go. */
  stopped(ball: Ball): void;
  /** The balls of a part that handed over, still swinging in the picture: they keep their seqs. */
  leavingBalls(): readonly Ball[];
}

/** A stage without practice tools: every ball on the core's schedule, no count-in. */
export const NO_SESSION: SessionPort = {
  plannedSwing: () => null,
  countIn: () => 0,
  stopped: () => {},
  leavingBalls: () => [],
};
