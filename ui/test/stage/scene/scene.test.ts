import { before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { lengthToTone, toneToLength } from '../../../src/sound/pitch_grid.ts';
import { ballPositionAt } from '../../../src/stage/scene/ball.ts';
import {
  applyTempoToAll,
  clearScene,
  createBall,
  editBall,
  loadFreshScene,
  loadScene,
  openStarterSet,
  sceneBallSummaries,
  snapshotScene,
} from '../../../src/stage/scene/scene.ts';
import type { SceneEntry } from '../../../src/stage/scene/services.ts';
import { removeBall, startSounding } from '../../../src/stage/scene/sounding.ts';
import { beatTimes, loadCore, makeStage } from '../fixtures.ts';

before(loadCore);

describe('the fresh scene', () => {
  test('one resting ball at the centre with the initial thread and tempo 1, saved', () => {
    const { stage, store } = makeStage();
    loadFreshScene(stage);
    assert.equal(stage.scene.length, 1);
    const b = stage.scene[0]!;
    assert.deepEqual([b.pivot.x, b.pivot.y, b.thread, b.bpm, b.sounding], [640, -24, 176, 1, false]);
    assert.deepEqual(ballPositionAt(b, 12), { x: 640, y: 152 });
    assert.deepEqual(store.scenes.at(-1), [
      { x: 0.5, length: 0.22, material: 1, bpm: 1, seq: 1, tone: lengthToTone(176, 160, 600) },
    ]);
  });
});

describe('snapshotScene', () => {
  test('writes fields in order, leaves out what is not set, and the tone last for a ball without a note', () => {
    const { stage } = makeStage();
    const plain = createBall(stage, 320, 400);
    const full = createBall(stage, 960, 400, { material: 7, note: 12, offset: 0.25, voicing: 3 });
    full.gesture.set_tempo(120);
    full.gesture.set_angle(-0.3);
    full.bpm = 120;
    full.homeAngle = -0.3;
    stage.scene.push(plain, full);
    startSounding(stage, full);
    const [a, b] = snapshotScene(stage);
    assert.deepEqual(Object.keys(a!), ['x', 'length', 'material', 'bpm', 'seq', 'tone']);
    assert.equal(a!.tone, lengthToTone(400, stage.layout.minLength, stage.layout.maxLength));
    assert.deepEqual(Object.keys(b!), [
      'x',
      'length',
      'material',
      'note',
      'offset',
      'voicing',
      'bpm',
      'angle',
      'seq',
      'playing',
    ]);
    assert.deepEqual(b, {
      x: 0.75,
      length: 0.5,
      material: 7,
      note: 12,
      offset: 0.25,
      voicing: 3,
      bpm: 120,
      angle: -0.3,
      seq: 2,
      playing: true,
    });
  });
});

describe('loadScene', () => {
  test('keeps the first 12 entries and starts only those marked playing when not starting all', () => {
    const { stage, engine } = makeStage();
    const entries: SceneEntry[] = Array.from({ length: 13 }, (_, i) => ({
      x: (i + 1) / 14,
      length: 0.3,
      material: 0,
      bpm: 60,
      ...(i % 2 === 0 ? { playing: true as const } : {}),
    }));
    loadScene(stage, entries, false);
    assert.equal(stage.scene.length, 12);
    assert.deepEqual(
      stage.scene.map((b) => b.sounding),
      entries.slice(0, 12).map((e) => e.playing === true),
    );
    assert.equal(engine.registry.size, 6);
  });

  test('a stored tempo comes first and a stored angle wins over the one derived from it', () => {
    const { stage } = makeStage();
    loadScene(stage, [{ x: 0.5, length: 0.4, material: 2, bpm: 90, angle: -0.2 }], false);
    const b = stage.scene[0]!;
    assert.equal(b.bpm, 90);
    assert.equal(b.homeAngle, -0.2);
    assert.equal(b.gesture.bpm, 90);
  });

  test('stored seqs stay unique and rising', () => {
    const { stage } = makeStage();
    stage.nextSeq = 5;
    loadScene(
      stage,
      [
        { x: 0.2, length: 0.3, material: 0, seq: 2 },
        { x: 0.5, length: 0.3, material: 0, seq: 9 },
        { x: 0.8, length: 0.3, material: 0, seq: 3 },
      ],
      false,
    );
    assert.deepEqual(
      stage.scene.map((b) => b.seq),
      [5, 9, 10],
    );
    assert.equal(stage.nextSeq, 11);
  });

  test('new balls never share a seq, after the largest one a store holds or one never checked', () => {
    for (const last of [2 ** 26 - 1, 2 ** 53, 1e300]) {
      const { stage } = makeStage();
      loadScene(
        stage,
        [
          { x: 0.2, length: 0.3, material: 0, seq: 2 ** 26 - 2 },
          { x: 0.8, length: 0.3, material: 0, seq: last },
        ],
        false,
      );
      for (let i = 0; i < 4; i++) stage.scene.push(createBall(stage, 300 + 100 * i, 300));
      const seqs = stage.scene.map((b) => b.seq);
      assert.equal(new Set(seqs).size, seqs.length, `${seqs}`);
      assert.ok(
        seqs.every((seq) => Number.isSafeInteger(seq) && seq <= 2 ** 26 - 1),
        `${seqs}`,
      );
      // The loaded ones keep their order, and each new one comes after every older one.
      assert.ok(
        seqs.every((seq, i) => i === 0 || seq > seqs[i - 1]!),
        `${seqs}`,
      );
    }
  });

  test('clamps what it uses: pivots into the stage, material, voicing and note into their tables', () => {
    const { stage } = makeStage();
    loadScene(stage, [{ x: 0, length: 0.9, material: 15, note: 40, voicing: 9 }], false);
    const b = stage.scene[0]!;
    assert.deepEqual([b.pivot.x, b.thread, b.material, b.note, b.voicing], [40, 600, 12, 25, 5]);
  });

  test('two balls at the same x are pushed apart symmetrically to two radii', () => {
    const { stage } = makeStage();
    loadScene(
      stage,
      [
        { x: 0.5, length: 0.3, material: 0 },
        { x: 0.5, length: 0.4, material: 0 },
      ],
      false,
    );
    assert.deepEqual(
      stage.scene.map((b) => b.pivot.x).sort((a, b) => a - b),
      [600, 680],
    );
  });

  test('an entry without a voicing loads as Single whatever the dock shows', () => {
    const { stage } = makeStage({ currentVoicing: 3 });
    loadScene(
      stage,
      [
        { x: 0.3, length: 0.3, material: 1 },
        { x: 0.7, length: 0.3, material: 1, voicing: 4 },
      ],
      false,
    );
    assert.deepEqual(
      stage.scene.map((b) => b.voicing),
      [0, 4],
    );
    assert.equal(snapshotScene(stage)[0]!.voicing, undefined);
  });

  test('replaces the scene: old balls are unregistered before their schedules are released', () => {
    const { stage, engine } = makeStage();
    loadScene(stage, [{ x: 0.5, length: 0.3, material: 0, bpm: 60 }], true);
    loadScene(stage, [{ x: 0.2, length: 0.3, material: 0 }], false);
    assert.equal(engine.registry.size, 0);
    assert.deepEqual(engine.log, ['register', 'unregister']);
  });
});

describe('openStarterSet', () => {
  test('lays tempo-only balls out slowest (longest thread, lowest tone) leftmost and starts all', () => {
    const { stage } = makeStage();
    openStarterSet(stage, {
      id: 'wave',
      balls: [
        { bpm: 120, material: 1 },
        { bpm: 30, material: 1 },
        { bpm: 240, material: 1 },
      ],
    });
    const byX = [...stage.scene].sort((a, b) => a.pivot.x - b.pivot.x);
    assert.deepEqual(
      byX.map((b) => b.bpm),
      [30, 120, 240],
    );
    assert.deepEqual(
      byX.map((b) => b.pivot.x),
      [320, 640, 960],
    );
    assert.ok(stage.scene.every((b) => b.sounding));
    assert.deepEqual(stage.currentSet, { type: 'builtin', id: 'wave' });
  });

  test('balls without a voicing take the dock voicing; given voicings are kept', () => {
    const { stage } = makeStage({ currentVoicing: 3 });
    openStarterSet(stage, {
      id: 's',
      balls: [
        { bpm: 60, material: 5, note: 10 },
        { bpm: 60, material: 5, note: 12, voicing: 4 },
      ],
    });
    assert.deepEqual(
      stage.scene.map((b) => b.voicing),
      [3, 4],
    );
  });
});

describe('editBall', () => {
  test('a new material restarts a sounding ball at once with beat 0 after the lead and its offset', () => {
    const { stage, engine } = makeStage();
    loadScene(stage, [{ x: 0.5, length: 0.3, material: 0, bpm: 60, offset: 0.5 }], true);
    engine.time = 20;
    editBall(stage, 0, { material: 9 });
    const b = stage.scene[0]!;
    assert.equal(b.material, 9);
    assert.equal(b.start, 20 + 0.06 + 0.5);
    assert.deepEqual(
      [...engine.registry.values()].map((t) => t.material),
      [9],
    );
    assert.deepEqual(beatTimes(b.schedule!, 22), [20.56, 21.56]);
  });

  test('setting a note moves the thread to its length and keeps the tempo; clearing it keeps the thread', () => {
    const { stage } = makeStage();
    loadScene(stage, [{ x: 0.5, length: 0.3, material: 0, bpm: 120, angle: -0.5 }], false);
    editBall(stage, 0, { note: 10 });
    const b = stage.scene[0]!;
    const { minLength, maxLength } = stage.layout;
    assert.ok(Math.abs(b.thread - toneToLength(10, minLength, maxLength)) < 1e-9);
    assert.equal(b.bpm, 120);
    assert.ok(b.homeAngle < 0);
    const thread = b.thread;
    editBall(stage, 0, { note: null });
    assert.equal(b.note, null);
    assert.equal(b.thread, thread);
    assert.equal(lengthToTone(b.thread, minLength, maxLength), 10);
  });

  test('offsets are held within 0..0.9; an index outside the scene changes nothing', () => {
    const { stage, store } = makeStage();
    loadScene(stage, [{ x: 0.5, length: 0.3, material: 0 }], false);
    const writes = store.scenes.length;
    editBall(stage, 3, { offset: 0.5 });
    assert.equal(store.scenes.length, writes);
    editBall(stage, 0, { offset: 2 });
    assert.equal(stage.scene[0]!.offsetBeats, 0.9);
  });
});

describe('applyTempoToAll', () => {
  for (const [musical, expected] of [
    [true, 138],
    [false, 137],
  ] as const) {
    test(`tempo 137 gives ${expected} with musical mode ${musical ? 'on' : 'off'}, restarting sounding balls`, () => {
      const { stage, engine } = makeStage({ settings: { musical } });
      loadScene(
        stage,
        [
          { x: 0.3, length: 0.3, material: 0, bpm: 60, playing: true },
          { x: 0.7, length: 0.3, material: 0 },
        ],
        false,
      );
      engine.time = 15;
      applyTempoToAll(stage, 137);
      assert.deepEqual(
        stage.scene.map((b) => b.bpm),
        [expected, expected],
      );
      assert.equal(stage.scene[0]!.start, 15.06);
      assert.equal(stage.scene[1]!.sounding, false);
    });
  }
});

describe('clearScene and removal', () => {
  test('clearing empties the stage, forgets the set and saves an empty list', () => {
    const { stage, engine, store, chrome } = makeStage();
    openStarterSet(stage, { id: 'x', balls: [{ bpm: 60, material: 1 }] });
    clearScene(stage);
    assert.deepEqual([stage.scene.length, engine.registry.size, stage.currentSet], [0, 0, null]);
    assert.deepEqual(store.scenes.at(-1), []);
    assert.equal(chrome.setNameRefreshes, 2);
  });

  test('a removed ball cannot be reached through its released gesture', () => {
    const { stage } = makeStage();
    loadFreshScene(stage);
    const b = stage.scene[0]!;
    removeBall(stage, b);
    assert.equal(stage.scene.length, 0);
    assert.throws(() => b.gesture.bpm);
  });

  test('summaries list each ball for the menu', () => {
    const { stage } = makeStage();
    loadScene(
      stage,
      [{ x: 0.5, length: 0.3, material: 4, note: 3, offset: 0.2, voicing: 2, bpm: 75 }],
      false,
    );
    assert.deepEqual(sceneBallSummaries(stage), [
      {
        seq: 1,
        bpm: 75,
        note: 3,
        material: 4,
        sound: null,
        voicing: 2,
        offset: 0.2,
        subdivision: 1,
        accents: [3, 1, 1, 1],
        ownAccents: false,
      },
    ]);
  });
});

describe("a ball's rhythm", () => {
  test('is stored with the ball and read back as it was; a ball without one stores nothing new', () => {
    const { stage, store } = makeStage();
    const entries: SceneEntry[] = [
      { x: 0.25, length: 0.3, material: 12, bpm: 90, subdivision: 3, accents: [3, 0, 2] },
      { x: 0.75, length: 0.3, material: 1, bpm: 90 },
    ];
    loadScene(stage, entries, true);
    const [own, plain] = store.scenes.at(-1)!;
    assert.deepEqual([own!.material, own!.subdivision, own!.accents], [12, 3, [3, 0, 2]]);
    assert.ok(!('subdivision' in plain!) && !('accents' in plain!));
    loadScene(stage, store.scenes.at(-1)!, true);
    assert.deepEqual(
      stage.scene.map((b) => [b.subdivision, b.accents]),
      [
        [3, [3, 0, 2]],
        [1, null],
      ],
    );
  });

  test("an edit reaches a swinging ball's schedule from its next strike without restarting it", () => {
    const { stage, store } = makeStage();
    loadScene(stage, [{ x: 0.5, length: 0.3, material: 0, bpm: 60 }], true);
    const b = stage.scene[0]!;
    const [schedule, start] = [b.schedule, b.start];
    assert.deepEqual(beatTimes(b.schedule!, start + 0.5), [start]);
    editBall(stage, 0, { subdivision: 2, accents: [3, 0, 1] });
    assert.equal(b.schedule, schedule, 'the same schedule goes on');
    assert.equal(b.start, start);
    // Beat 0 was handed out whole; beat 1 is silent and takes its subdivision with it; beat 2
    // is normal and subdivided.
    assert.deepEqual(b.schedule!.beats_until(start + 3), [start + 2, 0, start + 2.5, -1]);
    editBall(stage, 0, { accents: null, subdivision: 0 });
    assert.deepEqual([b.subdivision, b.accents], [1, null]);
    assert.ok(!('accents' in store.scenes.at(-1)![0]!));
  });
});

describe('the hint', () => {
  test('fades once, with the first ball that starts sounding', () => {
    const { stage, chrome } = makeStage();
    loadScene(
      stage,
      [
        { x: 0.3, length: 0.3, material: 0, bpm: 60 },
        { x: 0.7, length: 0.3, material: 0, bpm: 60 },
      ],
      true,
    );
    assert.equal(chrome.hintFades, 1);
  });
});
