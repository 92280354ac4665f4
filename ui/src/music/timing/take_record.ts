// A take's figures as they are kept: numbers only, ms to a tenth, the take's moment as ms since
// the epoch. The stored form is an external format (README, "Takes heard").

import type { TakeReport } from './take_report.ts';

export interface BallRecord {
  ball: number;
  beats: number;
  meanMs: number;
  spreadMs: number;
  missed: number;
}

export interface PositionRecord {
  position: number;
  beats: number;
  meanMs: number;
}

export interface TakeRecord {
  /** When the take began, ms since the epoch. */
  at: number;
  /** Beats played on (onsets matched), in all. */
  beats: number;
  /** Late positive. */
  meanMs: number;
  spreadMs: number;
  medianAbsMs: number;
  driftMsPerMin: number;
  missed: number;
  extra: number;
  balls: BallRecord[];
  positions: PositionRecord[];
}

/** Twelve balls, and a bar of at most twelve beats. */
export const MAX_BALLS = 12;
export const MAX_POSITIONS = 12;

/** A tenth of a millisecond: far finer than a player, far coarser than rounding noise. */
export const tenth = (ms: number) => Math.round(ms * 10) / 10;

export function takeRecord(report: TakeReport, at: number): TakeRecord {
  const { all } = report;
  return {
    at: Math.round(at),
    beats: all.count,
    meanMs: tenth(all.meanMs),
    spreadMs: tenth(all.spreadMs),
    medianAbsMs: tenth(all.medianAbsMs),
    driftMsPerMin: tenth(all.driftMsPerMin),
    missed: report.missed,
    extra: report.extra,
    balls: report.balls.slice(0, MAX_BALLS).map((b) => ({
      ball: b.ball,
      beats: b.stats.count,
      meanMs: tenth(b.stats.meanMs),
      spreadMs: tenth(b.stats.spreadMs),
      missed: b.missed,
    })),
    positions: report.positions.slice(0, MAX_POSITIONS).map((p) => ({
      position: p.position,
      beats: p.count,
      meanMs: tenth(p.meanMs),
    })),
  };
}
