// The geometry every stage computation is measured in, derived from the window's size and the
// ball radius. Pure functions of their arguments.

import { clamp } from '../../shared/numbers.ts';

export interface Point {
  x: number;
  y: number;
}

export interface StageLayout {
  readonly width: number;
  readonly height: number;
  /** Pivots lie above the visible top edge, so threads enter from outside the picture. */
  readonly pivotY: number;
  readonly initialLength: number;
  readonly minLength: number;
  readonly maxLength: number;
  readonly deleteMargin: number;
  readonly ballRadius: number;
  readonly stopDistance: number;
}

export const MAX_BALLS = 12;

export function makeLayout(width: number, height: number, ballRadius: number): StageLayout {
  return {
    width,
    height,
    pivotY: -0.03 * height,
    initialLength: 0.22 * height,
    minLength: Math.max(4 * ballRadius, 0.06 * height),
    maxLength: 0.75 * height,
    deleteMargin: 0.14 * height,
    ballRadius,
    stopDistance: 0.16 * height,
  };
}

/** Computed once per page load: a resize keeps the balls' size. */
export function computeBallRadius(innerWidth: number, innerHeight: number): number {
  return Math.max(20, 0.05 * Math.min(innerWidth, innerHeight));
}

export function clampLength(layout: StageLayout, length: number): number {
  return clamp(length, layout.minLength, layout.maxLength);
}
