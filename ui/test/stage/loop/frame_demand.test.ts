import { before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { createRenderer } from '../../../src/stage/draw/draw_stage.ts';
import { wakeStep } from '../../../src/stage/loop/frame_demand.ts';
import { frameTick, type FrameLoop } from '../../../src/stage/loop/frame_loop.ts';
import { createFrameScheduler, requestingFrames } from '../../../src/stage/loop/frame_scheduler.ts';
import { pauseScene, resumeScene } from '../../../src/stage/controls/pause.ts';
import { endDrag, pointerDown, pointerMove, type PointerSurface } from '../../../src/stage/input/pointer.ts';
import { loadFreshScene, loadScene } from '../../../src/stage/scene/scene.ts';
import { reflowOnResize } from '../../../src/stage/scene/spacing.ts';
import { createStageControls } from '../../../src/stage/controls/stage_controls.ts';
import { fakeContext } from '../fake_canvas.ts';
import { loadCore, makeStage } from '../fixtures.ts';

before(loadCore);

const REFRESH_MS = 1000 / 60;

const surface: PointerSurface = { capture() {}, setDragging() {} };

/**
 * The page's frame loop over the real stage and renderer, with a hand-driven display: each
 * `refresh` moves the performance clock and the audio clock on by one refresh and runs the
 * animation frame the loop asked for, if any. What the page's input events do is done here by
 * calling `request` after the change, as the page's listeners do.
 */
function rig() {
  const t = makeStage();
  const { ctx, calls } = fakeContext();
  let ms = 50_000;
  let queued: ((frameMs: number) => void)[] = [];
  let drawn = 0;
  let infos = 0;
  let texts = 0;
  const loop: FrameLoop = { lastFrameTime: ms, lastInfoTime: 0, renderer: createRenderer() };
  const targets = {
    ctx,
    updateCount: () => {},
    updateInfo: () => {
      infos++;
    },
    vibrate: () => {},
  };
  const frames = createFrameScheduler(
    {
      now: () => ms,
      requestAnimationFrame: (cb) => queued.push(cb),
    },
    loop,
    (nowMs, draw) => {
      const before = calls.length;
      const moving = frameTick(t.stage, loop, targets, nowMs, draw);
      if (calls.length > before) drawn++;
      return moving;
    },
  );
  const controls = requestingFrames(
    createStageControls(t.stage, {
      refreshMenu: () => {},
      refreshTexts: () => {
        texts++;
      },
    }),
    frames.requestFrame,
  );
  const r = {
    ...t,
    loop,
    frames,
    controls,
    calls,
    request: frames.requestFrame,
    /** Runs n display refreshes; returns how many of them drew. */
    refresh(n = 1): number {
      const start = drawn;
      for (let i = 0; i < n; i++) {
        ms += REFRESH_MS;
        t.engine.time += REFRESH_MS / 1000;
        const due = queued;
        queued = [];
        for (const cb of due) cb(ms);
      }
      return drawn - start;
    },
    /** Lets the loop run until it sleeps (at most a minute); returns the refreshes that drew. */
    settle(): number {
      let total = 0;
      for (let i = 0; i < 3600 && !frames.sleeping; i++) total += r.refresh();
      assert.ok(frames.sleeping, 'the loop never went to sleep');
      return total;
    },
    infos: () => infos,
    texts: () => texts,
    pending: () => queued.length,
  };
  return r;
}

/** A booted stage with its fresh ball, after the loop drew it and went to sleep. */
function resting() {
  const r = rig();
  loadFreshScene(r.stage);
  r.frames.start();
  r.settle();
  return r;
}

const MINUTE = 3600;

describe('frames while nothing moves', () => {
  test('a resting scene draws once at start and then nothing for minutes, with no frame pending', () => {
    const r = rig();
    loadFreshScene(r.stage);
    r.frames.start();
    assert.equal(r.refresh(), 1);
    r.settle();
    assert.equal(r.refresh(5 * MINUTE), 0);
    assert.equal(r.pending(), 0);
  });

  test('a paused swinging scene draws the frozen picture once, then nothing', () => {
    const r = resting();
    loadScene(r.stage, [{ x: 0.5, length: 0.3, material: 0, bpm: 90 }], true);
    r.request();
    assert.equal(r.refresh(60), 60);
    pauseScene(r.stage);
    r.request();
    assert.equal(r.refresh(), 1);
    r.settle();
    assert.equal(r.refresh(2 * MINUTE), 0);
  });

  test('a ball that glides back after a release draws until it is home, then nothing', () => {
    const r = resting();
    pointerDown(r.stage, surface, 1, { x: 640, y: 152 });
    r.request();
    endDrag(r.stage, surface, 1);
    r.request();
    const glide = r.settle();
    assert.equal(r.stage.scene[0]!.returning, false);
    // 0.28 s of glide at 60 refreshes a second, and the frame that ends it.
    assert.ok(glide >= 16 && glide <= 20, String(glide));
    assert.equal(r.refresh(MINUTE), 0);
  });
});

describe('what makes a frame draw', () => {
  // Each change is made on a resting, sleeping stage; `frames` is how many of the next 30
  // refreshes must draw: 'all' for a picture that moves on its own, else at least the first.
  const cases: [string, (r: ReturnType<typeof rig>) => void, 'all' | 'first'][] = [
    [
      'a ball swinging',
      (r) => {
        loadScene(r.stage, [{ x: 0.5, length: 0.3, material: 0, bpm: 60 }], true);
        r.request();
      },
      'all',
    ],
    [
      'a press on the resting ball (held still)',
      (r) => {
        pointerDown(r.stage, surface, 1, { x: 640, y: 152 });
        r.request();
      },
      'all',
    ],
    [
      'a drag',
      (r) => {
        pointerDown(r.stage, surface, 1, { x: 640, y: 152 });
        r.request();
        for (let i = 1; i <= 5; i++) pointerMove(r.stage, 1, { x: 640 + 10 * i, y: 160 + 10 * i });
      },
      'all',
    ],
    [
      'a pulled ball released: it swings and the hint fades',
      (r) => {
        pointerDown(r.stage, surface, 1, { x: 640, y: 152 });
        r.request();
        pointerMove(r.stage, 1, { x: 720, y: 200 });
        endDrag(r.stage, surface, 1);
        r.request();
        assert.equal(r.chrome.hintFades, 1);
      },
      'all',
    ],
    ['a resize', (r) => (reflowOnResize(r.stage, 900, 700), r.request()), 'first'],
    ['a language change', (r) => r.controls.onLanguageChange(), 'first'],
    ['a menu edit of a ball', (r) => r.controls.onEditBall(0, { material: 3 }), 'first'],
    ['the tempo cards switched on', (r) => r.controls.onShowTempoChange(true), 'first'],
    ['a starter set opened', (r) => r.controls.onOpenSet({ id: 'none', balls: [] }), 'first'],
    ['the scene cleared', (r) => r.controls.onClearScene(), 'first'],
    ['a pause', (r) => (pauseScene(r.stage), r.request()), 'first'],
  ];
  for (const [name, change, frames] of cases) {
    test(`${name} draws at the next refresh`, () => {
      const r = resting();
      change(r);
      assert.equal(r.refresh(), 1, 'the next refresh draws');
      const more = r.refresh(29);
      if (frames === 'all') assert.equal(more, 29);
    });
  }

  test('a resume after a pause of a swinging scene draws every refresh again', () => {
    const r = resting();
    loadScene(r.stage, [{ x: 0.5, length: 0.3, material: 0, bpm: 60 }], true);
    pauseScene(r.stage);
    r.request();
    r.settle();
    assert.equal(r.refresh(MINUTE), 0);
    resumeScene(r.stage);
    r.request();
    assert.equal(r.refresh(120), 120);
  });

  test('a reflection rising between two resting balls draws until it has settled, then stops', () => {
    const r = resting();
    loadScene(
      r.stage,
      [
        { x: 0.5, length: 0.3, material: 0 },
        { x: 0.53, length: 0.25, material: 2 },
      ],
      false,
    );
    r.request();
    const rising = r.settle();
    // It rises at rate 3 per second: settled to a thousandth within about two seconds, not
    // after the many seconds an exponential needs to stop changing by itself.
    assert.ok(rising > 30 && rising < 180, `the reflection rose over ${rising} refreshes`);
    const levels = [...r.loop.renderer.glintLevels.values()];
    assert.ok(
      levels.some((a) => a > 0.1),
      String(levels),
    );
    assert.equal(r.refresh(MINUTE), 0);
    // Parting them again lets it fade, frame by frame, until it is gone.
    r.stage.scene[1]!.pivot.x = 1000;
    r.stage.scene[1]!.anchor.x = 1000;
    r.request();
    assert.ok(r.settle() > 30);
    assert.equal(r.loop.renderer.glintLevels.size, 0);
  });

  test('a menu callback that only reads draws nothing', () => {
    const r = resting();
    r.controls.getSceneBalls();
    r.controls.getShowTempo();
    assert.equal(r.refresh(30), 0);
  });
});

describe('the frame rules after a sleep', () => {
  test('the read-out catches up with a change made less than 100 ms after its last rebuild', () => {
    const r = resting();
    r.controls.onEditBall(0, { material: 3 });
    r.refresh();
    const after = r.infos();
    r.refresh(2);
    // 50 ms after the last rebuild: the loop stays awake, without drawing, until the next one.
    r.controls.onEditBall(0, { material: 4 });
    const drawn = r.refresh(10);
    assert.equal(drawn, 1);
    assert.equal(r.infos(), after + 1);
    assert.equal(r.frames.sleeping, true);
  });

  test('the first frame after a sleep steps by one refresh, so a pressed ball moves at refresh speed', () => {
    const r = resting();
    r.refresh(10 * 60);
    pointerDown(r.stage, surface, 1, { x: 700, y: 152 });
    r.request();
    r.refresh();
    const ball = r.stage.scene[0]!;
    // 60 px jump in one 1/60 s refresh.
    assert.ok(Math.abs(ball.vx - 3600) < 1, String(ball.vx));
  });

  test('wakeStep keeps a consecutive step and skips only the sleep', () => {
    assert.deepEqual(wakeStep(1000, 16, 1010), { lastFrameMs: 1000, sleptSeconds: 0 });
    assert.deepEqual(wakeStep(1000, 20, 3020), { lastFrameMs: 3000, sleptSeconds: 2 });
  });

  test('a stopped loop ignores requests; a request before start draws at the first refresh', () => {
    const r = rig();
    loadFreshScene(r.stage);
    r.request();
    assert.equal(r.refresh(10), 0);
    r.frames.start();
    assert.equal(r.refresh(), 1);
    r.frames.stop();
    r.request();
    assert.equal(r.refresh(10), 0);
  });
});
