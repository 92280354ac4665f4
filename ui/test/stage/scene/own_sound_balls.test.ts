import { before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { createBall, editBall, loadScene, snapshotScene } from '../../../src/stage/scene/scene.ts';
import { sanitizeEntries } from '../../../src/store/scene_entries.ts';
import { ballLabel } from '../../../src/stage/input/spoken.ts';
import { loadCore, makeStage } from '../fixtures.ts';

before(loadCore);

const OWN = 13;

/** The stored text read as the page reads it, loaded, and what the engine was given to play. */
function played(text: string, held: string[] = []) {
  const t = makeStage();
  held.forEach((id, slot) => t.engine.ownHeld.set(id, OWN + slot));
  loadScene(t.stage, sanitizeEntries(JSON.parse(text)), true);
  return { t, materials: [...t.engine.registry.values()].map((tone) => tone.material) };
}

describe('a stored ball naming an own sound', () => {
  const ball = (extra: string) => `[{"x":0.5,"length":0.4,"material":9,"bpm":120${extra}}]`;
  const cases: [string, string, string[], number, string | undefined][] = [
    // [case, stored text, sounds the page holds, material played, sound written back]
    ['a ball stored by an older build', ball(''), ['s1'], 9, undefined],
    ['a ball whose sound the page holds', ball(',"sound":"s1"'), ['s0', 's1'], OWN + 1, 's1'],
    ['a ball whose sound is missing', ball(',"sound":"s1"'), [], 9, 's1'],
    ['a sound id that is no id', ball(',"sound":"../S 1"'), ['../S 1'], 9, undefined],
    ['a sound id that is not text', ball(',"sound":7'), [], 9, undefined],
  ];
  for (const [name, text, held, material, written] of cases) {
    test(`${name}: plays material ${material} and keeps ${written ?? 'no sound'}`, () => {
      const { t, materials } = played(text, held);
      assert.deepEqual(materials, [material]);
      const [entry] = snapshotScene(t.stage);
      assert.equal(entry!.sound, written);
      assert.equal(entry!.material, 9, 'the built-in fallback is kept');
      if (written === undefined)
        assert.ok(!('sound' in entry!), 'an entry without a sound is written as before');
    });
  }

  test('a screen reader names the own sound the ball strikes, and the material where it is missing', () => {
    const held = played(ball(',"sound":"s1"'), ['s1']).t;
    const missing = played(ball(',"sound":"s1"')).t;
    assert.match(ballLabel(held.stage, held.stage.scene[0]!), /, sound s1, /);
    assert.match(ballLabel(missing.stage, missing.stage.scene[0]!), /, Cowbell, /);
  });

  test("a new ball strikes the picker's own sound; a stored ball without one never takes it", () => {
    const { t } = played(ball(''), ['s1']);
    t.stage.currentSound = 's1';
    assert.equal(createBall(t.stage, 300, 200).sound, 's1');
    loadScene(t.stage, sanitizeEntries(JSON.parse(ball(''))), true);
    assert.equal(t.stage.scene[0]!.sound, null);
  });

  test('choosing a built-in leaves the own sound; choosing the sound keeps the fallback material', () => {
    const { t } = played(ball(',"sound":"s1"'), ['s1']);
    editBall(t.stage, 0, { material: 2 });
    assert.equal(t.stage.scene[0]!.sound, null);
    assert.equal([...t.engine.registry.values()][0]!.material, 2);
    editBall(t.stage, 0, { sound: 's1' });
    assert.equal([...t.engine.registry.values()][0]!.material, OWN);
    assert.equal(snapshotScene(t.stage)[0]!.material, 2);
  });
});
