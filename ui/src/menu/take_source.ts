// What the menu reads of the takes heard: the last take's report for the balls followed, the
// balls' names, and word of each new take.

import type { Followed } from '../music/timing/take_match.ts';
import type { TakeReport } from '../music/timing/take_report.ts';

/** What the tab reads of the takes heard. */
export interface TakeSource {
  /** The last take's report for the balls followed; null before any take. */
  report(followed: Followed): TakeReport | null;
  /** A ball's name as the Scene tab gives it, by seq. */
  ballName(seq: number): string;
  /** Calls `run` each time a take ends. */
  onTake(run: () => void): void;
}
