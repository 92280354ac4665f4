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
  accent: boolean;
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
