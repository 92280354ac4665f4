// Injected into the real page: times the stage's frame (frameTick + drawStage) on the page's
// thread, driven by the display's animation frames as the product drives it, against a plain
// peer that draws the same balls as flat discs. A second figure waits for the canvas to be
// rasterised in software after each frame (a 1 × 1 read forces it). And the JS heap across
// many frames.

interface StagePageSeam {
  stage: {
    scene: { lastX: number; lastY: number; pivot: { x: number; y: number } }[];
    layout: { width: number; height: number; ballRadius: number };
  };
  loop: { renderer: { glintLevels: Map<number, number> } };
  tick(nowMs: number): void;
  stopLoop(): void;
}

const seam = (window as unknown as { __pendalo: { page: StagePageSeam } }).__pendalo.page;
const canvas = document.getElementById('stage') as HTMLCanvasElement;
const ctx = canvas.getContext('2d')!;

function plainFrame(): void {
  const { width, height, ballRadius } = seam.stage.layout;
  const g = ctx.createLinearGradient(0, 0, 0, height);
  g.addColorStop(0, '#12151d');
  g.addColorStop(1, '#080a0f');
  ctx.fillStyle = g;
  ctx.fillRect(0, 0, width, height);
  ctx.strokeStyle = '#39414f';
  ctx.fillStyle = '#cda64c';
  for (const b of seam.stage.scene) {
    ctx.beginPath();
    ctx.moveTo(b.pivot.x, b.pivot.y);
    ctx.lineTo(b.lastX, b.lastY);
    ctx.stroke();
    ctx.beginPath();
    ctx.arc(b.lastX, b.lastY, ballRadius, 0, 2 * Math.PI);
    ctx.fill();
  }
}

export interface FrameFigures {
  median: number;
  p95: number;
  frames: number;
  /** Most reflections visible in one frame. */
  reflections: number;
}

function visibleReflections(): number {
  let n = 0;
  for (const level of seam.loop.renderer.glintLevels.values()) if (level > 0.012) n++;
  return n;
}

function figures(times: number[], reflections: number): FrameFigures {
  times.sort((a, b) => a - b);
  const at = (q: number) => times[Math.min(times.length - 1, Math.floor(q * times.length))]!;
  return { median: at(0.5), p95: at(0.95), frames: times.length, reflections };
}

const bench = {
  /** `frames` animation frames, each timing one stage frame (or the peer's). */
  onFrames(frames: number, peer: boolean): Promise<FrameFigures> {
    seam.stopLoop();
    const times: number[] = [];
    let reflections = 0;
    return new Promise((resolve) => {
      const step = (now: number) => {
        const t0 = performance.now();
        if (peer) plainFrame();
        else seam.tick(now);
        times.push(performance.now() - t0);
        reflections = Math.max(reflections, visibleReflections());
        if (times.length < frames) requestAnimationFrame(step);
        else resolve(figures(times, reflections));
      };
      requestAnimationFrame(step);
    });
  },
  /** Frames back to back, each followed by a 1 × 1 read that waits for its rasterisation. */
  rasterised(frames: number, peer: boolean): FrameFigures {
    seam.stopLoop();
    const times: number[] = [];
    let clock = performance.now();
    let reflections = 0;
    for (let i = 0; i < frames; i++) {
      clock += 1000 / 60;
      const t0 = performance.now();
      if (peer) plainFrame();
      else seam.tick(clock);
      ctx.getImageData(0, 0, 1, 1);
      times.push(performance.now() - t0);
      reflections = Math.max(reflections, visibleReflections());
    }
    return figures(times, reflections);
  },
  /** Frames back to back for the heap figure; a read every 100 frames keeps the canvas's queue short. */
  churn(frames: number): void {
    seam.stopLoop();
    let clock = performance.now();
    for (let i = 0; i < frames; i++) {
      clock += 1000 / 60;
      seam.tick(clock);
      if (i % 100 === 99) ctx.getImageData(0, 0, 1, 1);
    }
  },
};

export type FrameBench = typeof bench;
(window as unknown as { __frameBench: FrameBench }).__frameBench = bench;
