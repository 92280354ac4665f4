import { before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { formatInfoLine } from '../../src/stage/ball_info.ts';
import { beatPulse } from '../../src/stage/ball_view.ts';
import { createRenderer } from '../../src/stage/draw_stage.ts';
import { buildBallViews, frameTick, type FrameLoop } from '../../src/stage/frame_loop.ts';
import { loadFreshScene, loadScene } from '../../src/stage/scene.ts';
import { fakeContext } from './fake_canvas.ts';
import { loadCore, makeStage } from './fixtures.ts';

before(loadCore);

describe('beatPulse', () => {
  const cases: [string, number, number, boolean, number][] = [
    ['before the first beat there is none', 9.9, 0, false, -1],
    ['full on beat 0, which is accented', 10, 1, true, 0],
    ['about 0.03 half-way between beats', 10.25, Math.exp(-3.5), true, 0],
    ['beat 1 is not accented', 10.5, 1, false, 1],
    ['beat 4 is accented again', 12, 1, true, 4],
  ];
  for (const [name, t, pulse, accent, beat] of cases) {
    test(name, () => {
      const p = beatPulse(t, 10, 0.5);
      assert.ok(Math.abs(p.pulse - pulse) < 1e-9, String(p.pulse));
      assert.deepEqual([p.accent, p.beat], [accent, beat]);
    });
  }
  test('a damaged swing gives no pulse', () => {
    assert.deepEqual(beatPulse(Number.NaN, 10, 0.5), { pulse: 0, accent: false, beat: -1 });
  });
});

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
  test('a ball at 120 bpm vibrates on beats 0, 4, 8 of its swing whatever the bar length', () => {
    const { stage } = makeStage({ settings: { musical: true, measure: 3 } });
    loadScene(stage, [{ x: 0.5, length: 0.3, material: 0, bpm: 120 }], true);
    const start = stage.scene[0]!.start;
    const vibrated: number[] = [];
    for (let i = 0; i <= 100; i++) {
      const t = start - 0.04 + i * 0.05;
      buildBallViews(stage, t, 0.05, () => vibrated.push(Math.round((t - start) * 10) / 10));
    }
    assert.deepEqual(vibrated, [0, 2, 4]);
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
