// The per-frame drawing record of one ball: the frame loop fills the records, the renderer
// reads them.

export interface BallView {
  x: number;
  y: number;
  radius: number;
  pivotX: number;
  pivotY: number;
  thread: number;
  notation: boolean;
  bpm: number;
  pulse: number;
  /** The ring's accent colour: 1 strong, 0.5 medium, 0 none. */
  accent: number;
  /** 0..1, a short glow as the ball passes a subdivision. */
  glow: number;
  /** Subdivision notches on the swing's arc: strikes per beat (1 draws none) and the swing's
   *  amplitude in radians; only while swinging. */
  subdivision: number;
  amplitude: number;
  deleting: boolean;
  tear: number;
  material: number;
  /** Tone name in the current language. */
  note: string;
  materialName: string;
  seq: number;
  vx: number;
  vy: number;
  toneIndex: number;
  showTones: boolean;
  /** The ball's present beat rests (gap trainer): drawn dimmed. */
  resting?: boolean;
}
