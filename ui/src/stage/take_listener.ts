// The report's side of listening: a take's onsets gathered between its edges, each marked on its
// ball's arc as it arrives, and at the take's end matched against the strikes the log kept, its
// figures handed on (kept, shown, spoken, put in the journal). The last take stays, so its report
// can be drawn again for other balls followed.

import type { HeardOnset, ListenEvents } from '../sound/listen/heard_onset.ts';
import { COUNT_IN, type DueStrike } from '../music/timing/due_strike.ts';
import { matchTake, MAX_WINDOW, type Followed } from '../music/timing/take_match.ts';
import { takeReport, type TakeReport } from '../music/timing/take_report.ts';
import { takeRecord, type TakeRecord } from '../music/timing/take_record.ts';
import type { HitMark } from './draw/draw_hits.ts';
import type { Stage } from './scene/stage_state.ts';
import type { StrikeLog } from './strike_log.ts';

export interface TakePorts {
  /** ms since the epoch, for the kept record. */
  wallClock(): number;
  /** A take ended: its report and its record. */
  ended(report: TakeReport, record: TakeRecord): void;
  /** A hit was marked: the picture has something new to draw. */
  marked(): void;
}

export interface TakeListener extends ListenEvents {
  /** The last take's report for the balls followed (every ball by default); null before any. */
  report(followed?: Followed): TakeReport | null;
  /** Whether a take is being heard. */
  listening(): boolean;
}

/** Onsets kept in one take at most: hours of playing; beyond it the oldest go. */
const MAX_ONSETS = 200_000;
/** Marks kept for the picture; each fades within a second or two. */
const MAX_MARKS = 48;

interface Take {
  start: number;
  onsets: number[];
}

export function listenForTakes(
  stage: Stage,
  log: StrikeLog,
  marks: HitMark[],
  ports: TakePorts,
): TakeListener {
  let take: Take | null = null;
  let last: { start: number; end: number; due: DueStrike[]; onsets: number[] } | null = null;

  const mark = (t: number) => {
    // The strikes near enough to be this onset's: the match's own widest window either side.
    const near = log.due(t - 2 * MAX_WINDOW, t + 2 * MAX_WINDOW);
    for (const hit of matchTake(near, [t]).hits) {
      if (hit.strike.ball === COUNT_IN) continue;
      const ball = stage.scene.find((b) => b.seq === hit.strike.ball);
      const angle = ball?.motion?.angle_at(t);
      if (angle === undefined || !Number.isFinite(angle)) continue;
      marks.push({ seq: hit.strike.ball, angle, offsetMs: hit.offsetMs, time: t });
    }
    if (marks.length > MAX_MARKS) marks.splice(0, marks.length - MAX_MARKS);
  };

  return {
    takeStarted(at) {
      if (!Number.isFinite(at)) return;
      take = { start: at, onsets: [] };
      log.hold(at);
    },
    heard(onsets: readonly HeardOnset[]) {
      if (!take) return;
      let marked = false;
      for (const onset of onsets) {
        if (!Number.isFinite(onset.time) || onset.time < take.start) continue;
        take.onsets.push(onset.time);
        mark(onset.time);
        marked = true;
      }
      if (take.onsets.length > MAX_ONSETS) take.onsets.splice(0, take.onsets.length - MAX_ONSETS);
      if (marked) ports.marked();
    },
    takeEnded(at) {
      if (!take) return;
      const end = Number.isFinite(at) && at > take.start ? at : take.start;
      last = { start: take.start, end, due: log.due(take.start, end), onsets: take.onsets };
      const atMs = ports.wallClock() - Math.max(0, end - take.start) * 1000;
      take = null;
      log.release();
      const report = takeReport(last.due, last.onsets, last.start, last.end);
      ports.ended(report, takeRecord(report, atMs));
    },
    report(followed = null) {
      return last && takeReport(last.due, last.onsets, last.start, last.end, followed);
    },
    listening: () => take !== null,
  };
}
