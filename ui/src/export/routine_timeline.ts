// Where each part of a rendered routine lies on the track, as a pure function of what every
// part's scene is like (its count-in, its lead ball's first beat and bar). A part changes on the
// lead ball's bar line as a playing routine does: the bar line its length ends on is the next
// part's first moment, its count-in (if it asks for one) comes first, then its beat 0. A
// routine is rendered once, whether it loops or not, and an open part lasts the bars given.

import type { PartLength } from '../store/routine_parts.ts';
import { barLinesBetween, partEndsAt } from '../stage/scene/routine_steps.ts';
import type { Checked } from './export_request.ts';

/** A part as the timeline needs it, all in seconds. */
export interface PartShape {
  readonly length: PartLength;
  /** The count-in before beat 0 (0 for none). */
  readonly countIn: number;
  /** From beat 0 to the lead ball's first beat (its stored offset). */
  readonly leadOffset: number;
  /** One bar of the lead ball. */
  readonly bar: number;
}

/** A part's place on the track, seconds from its first sample. */
export interface PartSpan {
  /** The part's first moment: the track's start or the bar line the one before ended on. */
  readonly from: number;
  /** Every ball's beat 0, after the count-in. */
  readonly beatZero: number;
  /** The bar line it ends on: its beats stop before it. */
  readonly until: number;
}

/** The spans of the parts in order, or why the routine cannot be rendered whole. */
export function routineTimeline(parts: readonly PartShape[], openBars: number | null): Checked<PartSpan[]> {
  if (parts.length === 0) return { ok: false, message: 'the routine has no part to play' };
  const spans: PartSpan[] = [];
  let from = 0;
  for (const part of parts) {
    let length = part.length;
    if (length.kind === 'open') {
      if (openBars === null)
        return { ok: false, message: 'the routine has an open part: give its length in bars' };
      length = { kind: 'bars', bars: openBars };
    }
    if (!(part.bar > 0) || !Number.isFinite(part.bar))
      return { ok: false, message: 'no ball swings in a part of the routine' };
    const beatZero = from + part.countIn;
    const leadStart = beatZero + part.leadOffset;
    const reach = length.kind === 'bars' ? length.bars * part.bar : length.minutes * 60 + part.bar;
    // One bar line a bar, counted from the lead's first beat.
    const lead = { sounding: true, seq: 0, start: leadStart, bpm: 60 / part.bar };
    const lines = barLinesBetween(lead, 1, leadStart, leadStart + reach + part.bar);
    const until = partEndsAt(length, leadStart, lines);
    if (until === null) return { ok: false, message: 'a part of the routine never ends' };
    spans.push({ from, beatZero, until });
    from = until;
  }
  return { ok: true, value: spans };
}
