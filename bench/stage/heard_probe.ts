// Injected into the real page: every animation frame, the frame's time, the context's clock
// (what the picture used to be drawn at), the picture's time (the heard clock), an independent
// reading of the heard time (the output timestamp mapped to the frame, unfiltered), and where
// the first ball was drawn, with where its swing is at that heard time.

interface Seam {
  page: {
    stage: {
      engine: { ctx: AudioContext };
      scene: {
        lastX: number;
        pivot: { x: number };
        thread: number;
        motion: { angle_at(t: number): number } | null;
        start: number;
        schedule: { beat_duration: number } | null;
      }[];
    };
    loop: { picture?: { time: number }; lastFrameTime: number };
  };
}

const seam = (window as unknown as { __pendalo: Seam }).__pendalo;

export interface HeardFrame {
  frameMs: number;
  contextTime: number;
  picture: number;
  heard: number;
  drawnX: number;
  swingX: number;
  oldX: number;
}

const bench = {
  /** Records `frames` frames after the stage's own frame has drawn. */
  record(frames: number): Promise<{ rows: HeardFrame[]; start: number; beat: number }> {
    const { ctx } = seam.page.stage.engine;
    const rows: HeardFrame[] = [];
    return new Promise((resolve) => {
      const step = () => {
        // The frame time the stage drew this frame with.
        const frameMs = seam.page.loop.lastFrameTime;
        const ball = seam.page.stage.scene[0];
        const stamp = ctx.getOutputTimestamp();
        const picture = seam.page.loop.picture?.time;
        if (ball?.motion && picture !== undefined && stamp.performanceTime) {
          const heard = stamp.contextTime! + (frameMs - stamp.performanceTime) / 1000;
          const xAt = (t: number) => ball.pivot.x + ball.thread * Math.sin(ball.motion!.angle_at(t));
          rows.push({
            frameMs,
            contextTime: ctx.currentTime,
            picture,
            heard,
            drawnX: ball.lastX,
            swingX: xAt(heard),
            oldX: xAt(ctx.currentTime),
          });
        }
        if (rows.length < frames) requestAnimationFrame(step);
        else {
          const b = seam.page.stage.scene[0]!;
          resolve({ rows, start: b.start, beat: b.schedule!.beat_duration });
        }
      };
      requestAnimationFrame(step);
    });
  },
};

(window as unknown as { __heardBench: typeof bench }).__heardBench = bench;
