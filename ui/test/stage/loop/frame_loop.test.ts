import { before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { formatInfoLine } from '../../../src/stage/scene/ball_info.ts';
import { createRenderer } from '../../../src/stage/draw/draw_stage.ts';
import { buildBallViews, frameTick, type FrameLoop } from '../../../src/stage/loop/frame_loop.ts';
import { editBall, loadFreshScene, loadScene } from '../../../src/stage/scene/scene.ts';
import type { StageSettings } from '../../../src/stage/scene/stage_state.ts';
import { fakeContext } from '../fake_canvas.ts';
import { loadCore, makeStage } from '../fixtures.ts';

before(loadCore);

describe('ball-info lines', () => {
  const cases: [string, Parameters<typeof formatInfoLine>[0], string][] = [
    [
      'pads number, tempo and tone',
      { number: 1, bpm: 60, musical: false, noteName: 'C4', materialName: 'Wood', voicingName: '' },
      ' 1  60 BPM C4   Wood',
    ],
    [
      'adds the voicing when not single',
      { number: 1, bpm: 60, musical: false, noteName: 'C4', materialName: 'Wood', voicingName: 'Major' },
      ' 1  60 BPM C4   Wood Major',
    ],
    [
      'names the tempo in musical mode and never cuts',
      { number: 12, bpm: 1199.6, musical: true, noteName: 'Sol4x', materialName: 'Gong', voicingName: '' },
      '12 1200 Prestissimo Sol4x Gong',
    ],
  ];
  for (const [name, parts, line] of cases) test(name, () => assert.equal(formatInfoLine(parts), line));
});

describe('buildBallViews', () => {
  /** Seconds after the swing's start at which frames every 50 ms for 5 s vibrated. */
  function vibrations(stage: ReturnType<typeof makeStage>['stage']): number[] {
    const start = stage.scene[0]!.start;
    const vibrated: number[] = [];
    for (let i = 0; i <= 100; i++) {
      const t = start - 0.04 + i * 0.05;
      buildBallViews(stage, t, 0.05, () => vibrated.push(Math.round((t - start) * 10) / 10));
    }
    return vibrated;
  }

  // At 120 bpm a beat lasts 0.5 s: the accented beats of 5 s of swing.
  const cases: [string, Partial<StageSettings>, number[]][] = [
    ['bars of 3 in musical mode', { musical: true, measure: 3 }, [0, 1.5, 3, 4.5]],
    ['bars of 7 in musical mode', { musical: true, measure: 7 }, [0, 3.5]],
    [
      'bars of 4 outside musical mode, whatever the stored bar length',
      { musical: false, measure: 3 },
      [0, 2, 4],
    ],
    ['no accent with the style off', { musical: true, measure: 3, accent: 'off' }, []],
  ];
  for (const [name, settings, expected] of cases) {
    test(`a ball at 120 bpm vibrates on the accented beats the sound plays: ${name}`, () => {
      const { stage } = makeStage({ settings });
      loadScene(stage, [{ x: 0.5, length: 0.3, material: 0, bpm: 120 }], true);
      assert.deepEqual(vibrations(stage), expected);
    });
  }

  test('a ball restarted within its first beat vibrates on its new beat 0', () => {
    const t = makeStage();
    loadScene(t.stage, [{ x: 0.5, length: 0.3, material: 0, bpm: 120 }], true);
    const ball = t.stage.scene[0]!;
    buildBallViews(t.stage, ball.start + 0.1, 0.05, () => {});
    t.engine.time = ball.start + 0.2;
    editBall(t.stage, 0, { material: 3 });
    let vibrated = 0;
    buildBallViews(t.stage, ball.start + 0.01, 0.05, () => vibrated++);
    assert.equal(vibrated, 1);
  });

  test('views carry position, velocity, tone and flags; the card follows showTempo, the tones do not', () => {
    const { stage } = makeStage({ settings: { showTempo: true } });
    loadFreshScene(stage);
    const b = stage.scene[0]!;
    b.lastX = 630;
    const { views, someDragged } = buildBallViews(stage, 10, 0.02, () => {});
    const v = views[0]!;
    assert.deepEqual(
      [v.x, v.y, v.vx, v.vy, v.notation, v.showTones, v.materialName, v.seq],
      [640, 152, 500, 0, true, false, 'Bell', 1],
    );
    assert.equal(v.note, stage.texts.note(v.toneIndex));
    assert.equal(someDragged, false);
  });
});

describe('frameTick', () => {
  function run() {
    const t = makeStage();
    loadFreshScene(t.stage);
    const { ctx, calls } = fakeContext();
    const counts: number[] = [];
    let infos = 0;
    const loop: FrameLoop = { lastFrameTime: 1000, lastInfoTime: 0, renderer: createRenderer() };
    const targets = {
      ctx,
      updateCount: (n: number) => counts.push(n),
      updateInfo: () => {
        infos++;
      },
      vibrate: () => {},
    };
    return {
      ...t,
      calls,
      loop,
      tick: (ms: number) => frameTick(t.stage, loop, targets, ms),
      counts,
      infos: () => infos,
    };
  }

  test('clamps the step to 1..50 ms and refreshes the read-out at most every 100 ms', () => {
    const f = run();
    f.tick(1000.2);
    assert.equal(f.loop.renderer.animTime, 0.001);
    f.tick(1400);
    assert.ok(Math.abs(f.loop.renderer.animTime - 0.051) < 1e-12);
    f.tick(1450);
    f.tick(1499);
    assert.equal(f.infos(), 2);
    f.tick(1500);
    assert.equal(f.infos(), 3);
    assert.equal(f.counts.length, 5);
  });

  test('a ball held on a pull keeps the output awake, a resting scene does not', () => {
    const f = run();
    f.tick(1016);
    assert.equal(f.engine.wakes, 0);
    f.stage.scene[0]!.dragging = true;
    f.tick(1032);
    assert.equal(f.engine.wakes, 1);
  });

  test('does not throw on a ball whose stored numbers are damaged', () => {
    const f = run();
    loadScene(
      f.stage,
      [
        { x: 0.3, length: 0.3, material: 0, bpm: 60 },
        { x: 0.7, length: 0.3, material: 2 },
      ],
      true,
    );
    const [swinging, resting] = f.stage.scene;
    Object.assign(swinging!, {
      thread: Number.NaN,
      lastX: Number.NaN,
      tear: Number.NaN,
      start: Number.NaN,
      notation: true,
    });
    Object.assign(resting!, {
      returning: true,
      retStart: Number.NaN,
      vx: Number.NaN,
      note: Number.NaN,
      material: Number.NaN,
    });
    resting!.anchor = { x: Number.NaN, y: Number.NaN };
    resting!.gesture.set_tempo(Number.NaN);
    assert.doesNotThrow(() => f.tick(1016));
    assert.ok(f.calls.some((c) => c.op === 'fillRect'));
  });
});
