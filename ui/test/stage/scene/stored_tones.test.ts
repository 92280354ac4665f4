import { before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { lengthToTone, toneToLength } from '../../../src/sound/pitch_grid.ts';
import { toneIndexOf } from '../../../src/stage/scene/ball_info.ts';
import { computeBallRadius } from '../../../src/stage/scene/layout.ts';
import { createBall, loadScene, snapshotScene } from '../../../src/stage/scene/scene.ts';
import { reflowOnResize } from '../../../src/stage/scene/spacing.ts';
import { loadStoredScene, storeScene } from '../../../src/store/scene_store.ts';
import { loadSchemes, saveScheme } from '../../../src/store/schemes_store.ts';
import type { SceneEntry } from '../../../src/stage/scene/services.ts';
import { fakeStorage } from '../../store/fake_storage.ts';
import { loadCore, makeStage } from '../fixtures.ts';

before(loadCore);

type Size = [number, number];

/** A stage as a page started in a window of this size has it: the ball radius is fixed at load. */
function startedAt([width, height]: Size) {
  return makeStage({ width, height, radius: computeBallRadius(width, height) });
}

const TONES = Array.from({ length: 26 }, (_, k) => k);

/** Scenes of up to 12 balls holding every tone once, stored as a page started at `saved` would. */
function savedScenes(saved: Size, resizedTo?: Size): SceneEntry[][] {
  const scenes: SceneEntry[][] = [];
  for (let first = 0; first < TONES.length; first += 12) {
    const t = startedAt(saved);
    if (resizedTo) reflowOnResize(t.stage, resizedTo[0], resizedTo[1]);
    const { minLength, maxLength, width } = t.stage.layout;
    for (const k of TONES.slice(first, first + 12)) {
      t.stage.scene.push(
        createBall(t.stage, (width * (k - first + 1)) / 13, toneToLength(k, minLength, maxLength)),
      );
    }
    scenes.push(snapshotScene(t.stage));
  }
  return scenes;
}

/** The tones of the balls a page started at `size` loads from the entries. */
function loadedTones(size: Size, entries: SceneEntry[]): number[] {
  const t = startedAt(size);
  loadScene(t.stage, entries, false);
  return t.stage.scene.map((b) => toneIndexOf(b, t.stage.layout));
}

// [size the scene was saved at, a size the window was resized to before saving, size loaded at]
const pairs: [Size, Size | undefined, Size][] = [
  [
    [1280, 800],
    [1920, 1050],
    [1920, 1050],
  ],
  [[1280, 800], undefined, [360, 640]],
  [[360, 640], undefined, [1280, 800]],
  [[1280, 800], undefined, [1920, 1050]],
  [[1920, 1050], undefined, [1280, 800]],
];

describe('tones survive a window size', () => {
  for (const [saved, resized, loaded] of pairs) {
    const path = `${saved.join('×')}${resized ? ` resized to ${resized.join('×')}` : ''} → ${loaded.join('×')}`;

    test(`a scene saved at ${path} keeps every tone`, () => {
      const tones = savedScenes(saved, resized).flatMap((scene) => {
        const storage = fakeStorage();
        storeScene(storage, scene);
        return loadedTones(loaded, loadStoredScene(storage)!);
      });
      assert.deepEqual(tones, TONES);
    });

    test(`a scheme saved at ${path} keeps every tone`, () => {
      const tones = savedScenes(saved, resized).flatMap((scene, i) => {
        const storage = fakeStorage();
        saveScheme(storage, `s${i}`, [60], scene, 1);
        return loadedTones(loaded, loadSchemes(storage)[0]!.balls);
      });
      assert.deepEqual(tones, TONES);
    });
  }

  test('a reload at the same size puts every ball back at its exact stored length', () => {
    const size: Size = [1280, 800];
    const { stage } = startedAt(size);
    const { minLength, maxLength, width } = stage.layout;
    // Lengths between the tones' own lengths, where rebuilding from the tone would move the ball.
    const lengths = Array.from(
      { length: 12 },
      (_, k) => minLength + ((k + 0.37) * (maxLength - minLength)) / 12,
    );
    for (const [k, length] of lengths.entries())
      stage.scene.push(createBall(stage, (width * (k + 1)) / 13, length));
    const storage = fakeStorage();
    storeScene(storage, snapshotScene(stage));
    const entries = loadStoredScene(storage)!;
    const t = startedAt(size);
    loadScene(t.stage, entries, false);
    assert.deepEqual(
      t.stage.scene.map((b) => [b.thread, toneIndexOf(b, t.stage.layout)]),
      entries.map((e) => [e.length * size[1], e.tone]),
    );
    // The one a player met: released 194 px from its pivot, back 8 px higher after a restart.
    loadScene(t.stage, [{ x: 0.5, length: 0.2425, material: 1, tone: 24 }], false);
    assert.equal(t.stage.scene[0]!.thread, 0.2425 * 800);
  });

  test('an entry stored without a tone still loads its length as a fraction of the height', () => {
    const t = startedAt([360, 640]);
    loadScene(t.stage, [{ x: 0.5, length: 0.5, material: 0 }], false);
    assert.equal(t.stage.scene[0]!.thread, 320);
  });

  test('a ball with a fixed note keeps its stored length; its tone is the note', () => {
    const [entry] = savedScenes([1280, 800])[0]!;
    const t = startedAt([360, 640]);
    loadScene(t.stage, [{ ...entry!, note: 3, tone: 20 }], false);
    const b = t.stage.scene[0]!;
    assert.deepEqual([b.thread, toneIndexOf(b, t.stage.layout)], [entry!.length * 640, 3]);
  });

  test('the stored length stays what earlier builds read: thread over height', () => {
    const [entry] = savedScenes([1280, 800])[0]!;
    const { minLength, maxLength } = startedAt([1280, 800]).stage.layout;
    assert.equal(entry!.length, toneToLength(0, minLength, maxLength) / 800);
    assert.equal(lengthToTone(entry!.length * 800, minLength, maxLength), 0);
  });
});
