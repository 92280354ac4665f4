// A source, a length and a rate made into a plan the chunks render. A scene lasts the seconds
// given (a minute when none is), or whole bars of its lead ball, ended as a routine's part of that
// many bars ends; a routine renders whole, once, and a length in bars is what its open parts
// last. Where a length in bars ends is learnt by playing the source through once, as the render
// will play it.

import type { PlayRoutine } from '../stage/session/routine_run.ts';
import type { StageLayout } from '../stage/scene/layout.ts';
import { PART_BARS_MAX, type PartLength } from '../store/routine_parts.ts';
import {
  EXPORT_RATES,
  LONGEST_EXPORT_SECONDS,
  rateRefusal,
  stageSource,
  type Checked,
  type ExportLength,
  type ExportRequest,
  type ExportSource,
} from './export_request.ts';
import { defaultLayout, PlayedTrack } from './played_track.ts';
import { shareSound } from './shared_sound.ts';
import type { ExportPlan } from './track_render.ts';

/** A scene's length when none is given. */
export const DEFAULT_EXPORT_SECONDS = 60;

export type Planned = { ok: true; plan: ExportPlan } | { ok: false; message: string };

const TOO_LONG = 'the track would be longer than 4 hours';

/** Bars as a part's length: whole, 1..999, as a routine's part holds them. */
function wholeBars(bars: number): Checked<PartLength> {
  if (!(Number.isFinite(bars) && bars > 0))
    return { ok: false, message: 'the length must be a positive number' };
  if (!Number.isInteger(bars) || bars > PART_BARS_MAX)
    return { ok: false, message: `give the length in whole bars, 1 to ${PART_BARS_MAX}` };
  return { ok: true, value: { kind: 'bars', bars } };
}

/** Every open part given `length` (a routine renders once, so it never loops). */
function withLength(routine: PlayRoutine, length: PartLength | null): Checked<PlayRoutine> {
  const open = routine.parts.some((part) => part.length.kind === 'open');
  if (open && length === null)
    return { ok: false, message: 'the routine has an open part: give its length in bars' };
  const parts = routine.parts.map((part) =>
    part.length.kind === 'open' && length ? { ...part, length } : part,
  );
  return { ok: true, value: { ...routine, parts, loop: false } };
}

/** The source with its lengths set, and the file's seconds when they are given outright. */
function sized(source: ExportSource, length: ExportLength | null): Checked<[ExportSource, number | null]> {
  if (source.kind === 'scene' && (length === null || 'seconds' in length)) {
    const seconds = length?.seconds ?? DEFAULT_EXPORT_SECONDS;
    if (!(Number.isFinite(seconds) && seconds > 0))
      return { ok: false, message: 'the length must be a positive number' };
    return { ok: true, value: [source, seconds] };
  }
  if (length && 'seconds' in length)
    return { ok: false, message: 'a routine renders whole: give the bars of its open parts, not seconds' };
  const bars = length ? wholeBars(length.bars) : null;
  if (bars && !bars.ok) return bars;
  const routine = withLength(source.routine, bars ? bars.value : null);
  return routine.ok ? { ok: true, value: [{ ...source, routine: routine.value }, null] } : routine;
}

/** Where the played source ends, in seconds of the track, or why it cannot be rendered. */
function playedLength(source: ExportSource, layout: StageLayout, seed: number): Checked<number | null> {
  const played = PlayedTrack.play(source, layout, seed);
  if (!played.ok) return played;
  const track = played.value;
  try {
    if (source.routine.parts.every((part) => part.length.kind === 'open')) return { ok: true, value: null };
    while (track.end === null && track.reached <= LONGEST_EXPORT_SECONDS) track.next();
    return track.end === null ? { ok: false, message: TOO_LONG } : { ok: true, value: track.end };
  } finally {
    track.close();
  }
}

/** What plays, its lengths set, and the seconds of its track. */
export interface SizedTrack {
  readonly source: ExportSource;
  readonly seconds: number;
}

/** The source sized for `length`, or why it cannot be rendered. */
export function sizeTrack(
  source: ExportSource,
  length: ExportLength | null,
  layout: StageLayout = defaultLayout(),
  seed = 1,
): Checked<SizedTrack> {
  const ready = sized(source, length);
  if (!ready.ok) return ready;
  const [played, given] = ready.value;
  const learnt = playedLength(played, layout, seed);
  if (!learnt.ok) return learnt;
  const seconds = given ?? learnt.value ?? DEFAULT_EXPORT_SECONDS;
  if (seconds > LONGEST_EXPORT_SECONDS) return { ok: false, message: TOO_LONG };
  return { ok: true, value: { source: played, seconds } };
}

export async function planSource(
  source: ExportSource,
  length: ExportLength | null,
  sampleRate: number,
  /** Where the gap trainer's random rests come from: the same seed, the same rests. */
  seed = 1,
  layout: StageLayout = defaultLayout(),
): Promise<Planned> {
  if (!EXPORT_RATES.includes(sampleRate)) return { ok: false, message: rateRefusal(sampleRate) };
  const track = sizeTrack(source, length, layout, seed);
  if (!track.ok) return track;
  const frames = Math.round(track.value.seconds * sampleRate);
  if (!(frames > 0)) return { ok: false, message: 'the length must be a positive number' };
  const shared = await shareSound(sampleRate, source.own);
  return { ok: true, plan: { sampleRate, frames, source: track.value.source, layout, shared, seed } };
}

/** The stage's scene rendered for the length asked. */
export function planExport(request: ExportRequest, layout?: StageLayout, seed = 1): Promise<Planned> {
  return planSource(stageSource(request.scene), request.length, request.sampleRate, seed, layout);
}
