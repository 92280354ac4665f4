// One ball as the renderer sees it: a Bell on C4 hanging still at the centre of a 1280×800
// stage with 40 px balls. Tests override what they look at.

import type { BallView } from '../../src/stage/draw/ball_view.ts';

export function ballView(over: Partial<BallView> = {}): BallView {
  return {
    x: 640,
    y: 300,
    radius: 40,
    pivotX: 640,
    pivotY: -24,
    thread: 324,
    notation: false,
    bpm: 60,
    pulse: 0,
    accent: 0,
    glow: 0,
    subdivision: 1,
    amplitude: 0,
    deleting: false,
    tear: 0,
    material: 1,
    note: 'C4',
    materialName: 'Bell',
    seq: 1,
    vx: 0,
    vy: 0,
    toneIndex: 10,
    showTones: false,
    ...over,
  };
}
