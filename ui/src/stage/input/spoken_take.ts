// The sentence a screen reader hears when a take ends: the beats played, how early or late on
// average, the spread, and what was missed or extra, in whole milliseconds.

import type { TakeRecord } from '../../music/timing/take_record.ts';
import type { StageTexts } from '../scene/services.ts';

export function spokenTake(texts: Pick<StageTexts, 'ui'>, take: TakeRecord): string {
  // Rounded by size, so 7.5 ms early and 7.5 ms late both read 8.
  const ms = (v: number) => String(Math.round(Math.abs(v)));
  const parts = [`${texts.ui('timingTake')} ${take.beats} ${texts.ui('timingBeats')}`];
  if (take.beats > 0) {
    parts.push(`${ms(take.meanMs)} ${texts.ui(take.meanMs < 0 ? 'timingEarly' : 'timingLate')}`);
    parts.push(`${texts.ui('timingSpreadSaid')} ${ms(take.spreadMs)} ms`);
  }
  parts.push(
    `${take.missed} ${texts.ui('timingMissedSaid')}`,
    `${take.extra} ${texts.ui('timingExtraSaid')}`,
  );
  return `${parts.join(', ')}.`;
}
