// A strike the stage planned while the player was heard: when it was due on the audio context's
// clock, whose it was, how it sounds and where it falls in the lead ball's bar. The beats the gap
// trainer rests are due too (the player keeps time through them) though they never sound; the
// count-in's clicks are due but belong to no ball.

import type { StrikeKind } from '../../core/strike_marks.ts';

export interface DueStrike {
  /** Audio-context seconds: where the strike was (or, resting, would have been) placed. */
  readonly time: number;
  /** The ball's seq; COUNT_IN for the count-in's clicks. */
  readonly ball: number;
  readonly level: StrikeKind;
  /** The lead ball's beat in its bar that the strike falls in, 0 the bar line; -1 before the
   *  lead's beat 0 (a count-in). */
  readonly position: number;
  /** Rested by the gap trainer: due, never sounded. */
  readonly gap: boolean;
  /** The routine's part playing, or null outside a routine. */
  readonly part: string | null;
}

/** The ball number the count-in's clicks carry: no ball has seq 0. */
export const COUNT_IN = 0;
