import { before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { createRenderer } from '../../../src/stage/draw/draw_stage.ts';
import { frameTick, type FrameLoop } from '../../../src/stage/loop/frame_loop.ts';
import { pauseScene, resumeScene } from '../../../src/stage/controls/pause.ts';
import { createFrameScheduler } from '../../../src/stage/loop/frame_scheduler.ts';
import { createPictureClock } from '../../../src/stage/loop/picture_clock.ts';
import { loadScene } from '../../../src/stage/scene/scene.ts';
import type { OutputReading } from '../../../src/sound/heard_clock.ts';
import { fakeContext } from '../fake_canvas.ts';
import { FakeEngine, loadCore, makeStage } from '../fixtures.ts';

before(loadCore);

/** The audio clock runs with the frame clock; the output reports 10 + 30 ms of latency. */
class LatentEngine extends FakeEngine {
  outputReading(): OutputReading {
    return { contextTime: this.time, baseLatency: 0.01, outputLatency: 0.03 };
  }
}
const LATENCY = 0.04;
const FRAME_MS = 1000 / 60;

/** A stage with one ball swinging at 120 bpm, and a frame driver that moves both clocks. */
function swinging(offsetMs: number) {
  const t = makeStage({ settings: { soundOffset: offsetMs } });
  const engine = new LatentEngine();
  engine.time = t.engine.time;
  t.stage.engine = engine;
  loadScene(t.stage, [{ x: 0.5, length: 0.4, material: 0, bpm: 120, angle: 0.4, playing: true }], false);
  const loop: FrameLoop = {
    lastFrameTime: 0,
    lastInfoTime: 0,
    renderer: createRenderer(),
    picture: createPictureClock(),
  };
  const targets = { ctx: fakeContext().ctx, updateCount() {}, updateInfo() {}, vibrate() {} };
  const ball = t.stage.scene[0]!;
  // Frame i is at wall time i frames after the audio clock's 10 s.
  const frame = (i: number) => {
    engine.time = 10 + (i * FRAME_MS) / 1000;
    frameTick(t.stage, loop, targets, 10_000 + i * FRAME_MS);
    return { wall: engine.time, x: ball.lastX };
  };
  return { stage: t.stage, engine, ball, loop, frame };
}

/** Wall times at which the drawn x turned: the vertex of the parabola through three frames. */
function turns(frames: { wall: number; x: number }[]): number[] {
  const out: number[] = [];
  for (let i = 1; i + 1 < frames.length; i++) {
    const [a, b, c] = [frames[i - 1]!, frames[i]!, frames[i + 1]!];
    if ((b.x - a.x) * (c.x - b.x) >= 0) continue;
    const h = c.wall - b.wall;
    const curvature = a.x - 2 * b.x + c.x;
    out.push(b.wall + (h * (a.x - c.x)) / (2 * curvature));
  }
  return out;
}

describe('the picture on the heard clock', () => {
  const offsets: [number, number][] = [
    [0, 0],
    [100, 0.1],
    [-50, -0.05],
    [250, 0.25],
  ];
  for (const [offsetMs, expected] of offsets) {
    test(`with a sound offset of ${offsetMs} ms the drawn turn follows the heard onset by ${expected * 1000} ms`, () => {
      const s = swinging(offsetMs);
      const frames = Array.from({ length: 240 }, (_, i) => s.frame(i));
      const beat = s.ball.schedule!.beat_duration;
      const found = turns(frames.slice(30));
      assert.ok(found.length >= 5, `turns ${found}`);
      for (const turn of found) {
        // Beats lie at start + k × beat on the audio clock and reach the ear one latency later.
        const k = Math.round((turn - LATENCY - expected - s.ball.start) / beat);
        const heardOnset = s.ball.start + k * beat + LATENCY;
        assert.ok(Math.abs(turn - heardOnset - expected) <= 0.001, `turn ${turn} onset ${heardOnset}`);
      }
    });
  }

  test('a paused ball stays still, and resuming goes on within a frame of where it froze', () => {
    const s = swinging(0);
    for (let i = 0; i < 40; i++) s.frame(i);
    const before = s.frame(40).x;
    pauseScene(s.stage);
    const frozen = [50, 80, 200].map((i) => s.frame(i).x);
    for (const x of frozen) assert.equal(x, frozen[0]);
    assert.ok(Math.abs(frozen[0]! - before) < 20, `${before} -> ${frozen[0]}`);
    resumeScene(s.stage);
    const after = s.frame(201).x;
    assert.ok(Math.abs(after - frozen[0]!) < 20, `${frozen[0]} -> ${after}`);
  });

  test('changing the offset while paused moves the frozen picture', () => {
    const s = swinging(0);
    for (let i = 0; i < 40; i++) s.frame(i);
    pauseScene(s.stage);
    const at0 = s.frame(41).x;
    s.stage.settings.soundOffset = 100;
    assert.notEqual(s.frame(42).x, at0);
  });
});

describe('a frame whose callback starts late', () => {
  /** The output as read at wall time `wallMs` (the audio clock runs with it from 10 s at 0 ms):
   *  by its latencies, or by a timestamp 5 ms old. */
  const readings: [string, (wallMs: number) => OutputReading][] = [
    [
      'latencies',
      (wallMs) => ({
        contextTime: 10 + wallMs / 1000,
        baseLatency: 0.01,
        outputLatency: 0.03,
        readMs: wallMs,
      }),
    ],
    [
      'an output timestamp',
      (wallMs) => ({
        contextTime: 10 + wallMs / 1000,
        stamp: { contextTime: 10 + (wallMs - 5) / 1000 - LATENCY, performanceTime: wallMs - 5 },
        readMs: wallMs,
      }),
    ],
  ];

  /** The x drawn at each of 240 refreshes, whose callbacks start `lateMs(i)` after their frame. */
  function drawn(read: (wallMs: number) => OutputReading, lateMs: (i: number) => number): number[] {
    const t = makeStage();
    let wall = 0;
    const engine = new (class extends FakeEngine {
      outputReading = () => read(wall);
    })();
    t.stage.engine = engine;
    engine.time = 10;
    loadScene(t.stage, [{ x: 0.5, length: 0.4, material: 0, bpm: 120, angle: 0.4, playing: true }], false);
    const ball = t.stage.scene[0]!;
    const loop: FrameLoop = { lastFrameTime: 0, lastInfoTime: 0, renderer: createRenderer() };
    loop.picture = createPictureClock();
    const targets = { ctx: fakeContext().ctx, updateCount() {}, updateInfo() {}, vibrate() {} };
    let queued: ((frameMs: number) => void)[] = [];
    const frames = createFrameScheduler(
      { now: () => wall, requestAnimationFrame: (cb) => queued.push(cb) },
      loop,
      (nowMs, draw) => frameTick(t.stage, loop, targets, nowMs, draw),
    );
    frames.start();
    const xs: number[] = [];
    for (let i = 1; i <= 240; i++) {
      const frameMs = i * FRAME_MS;
      // Other work held the page's thread: the callback runs late, and both clocks moved on.
      wall = frameMs + lateMs(i);
      engine.time = 10 + wall / 1000;
      const due = queued;
      queued = [];
      for (const cb of due) cb(frameMs);
      xs.push(ball.lastX);
    }
    frames.stop();
    return xs;
  }

  for (const [via, read] of readings) {
    test(`draws the swing at the frame's timestamp (heard through ${via})`, () => {
      const onTime = drawn(read, () => 0);
      // One frame in ten starts 2 ms late, and two start 8 and 10 ms late.
      const late = drawn(read, (i) => (i === 120 ? 8 : i === 200 ? 10 : i % 10 === 0 ? 2 : 0));
      const worst = Math.max(...late.map((x, i) => Math.abs(x - onTime[i]!)));
      assert.ok(worst < 0.01, `a late frame drawn ${worst.toFixed(2)} px off its own moment`);
    });
  }
});
