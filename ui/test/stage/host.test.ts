import { before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { createHost } from '../../src/stage/host.ts';
import { loadScene } from '../../src/stage/scene.ts';
import { loadCore, makeStage } from './fixtures.ts';

before(loadCore);

function hosted(musical = false) {
  const t = makeStage({ settings: { musical } });
  loadScene(t.stage, [{ x: 0.5, length: 0.3, material: 0, bpm: 60, playing: true }], false);
  const calls = { menu: 0, texts: 0 };
  const host = createHost(t.stage, { refreshMenu: () => { calls.menu++; }, refreshTexts: () => { calls.texts++; } });
  return { ...t, host, calls, ball: t.stage.scene[0]! };
}

describe('the host object of the menu', () => {
  test('musical mode is stored, restarts sounding balls and refreshes the menu', () => {
    const { host, stage, engine, store, calls, ball } = hosted();
    engine.time = 20;
    host.onMusicalChange(true);
    assert.deepEqual([stage.settings.musical, ball.start, calls.menu], [true, 20.06, 1]);
    assert.ok(store.writes.includes('musical=true'));
  });

  const measures: [boolean, number, number, boolean][] = [
    [true, 7.6, 8, true],
    [true, 0, 1, true],
    [false, 13, 12, false],
  ];
  for (const [musical, given, kept, restarts] of measures) {
    test(`beats per bar ${given} ${musical ? 'in' : 'outside'} musical mode becomes ${kept}${restarts ? ' and restarts' : ''}`, () => {
      const { host, stage, engine, store, ball } = hosted(musical);
      engine.time = 30;
      host.onMeasureChange(given);
      assert.equal(stage.settings.measure, kept);
      assert.ok(store.writes.includes(`measure=${kept}`));
      assert.equal(ball.start === 30.06, restarts);
    });
  }

  test('settings are stored and take effect', () => {
    const { host, stage, engine, store } = hosted();
    host.onShowTempoChange(true);
    host.onHapticsChange(false);
    host.onAccentChange('ring');
    host.onPresets([90, 60]);
    assert.deepEqual([host.getShowTempo(), host.getHaptics(), host.getAccent(), engine.accent], [true, false, 'ring', 'ring']);
    assert.deepEqual(host.getPresets(), [90, 60]);
    assert.notEqual(host.getPresets(), stage.presets);
    assert.deepEqual(store.writes.filter((w) => !w.startsWith('scene')), ['showTempo=true', 'haptics=false', 'accent="ring"', 'presets=[90,60]']);
  });

  test('tap tempo, edits, sets, schemes and clearing reach the scene', () => {
    const { host, stage, calls } = hosted();
    host.onTapTempo(120);
    assert.equal(host.getSceneBalls()[0]!.bpm, 120);
    host.onEditBall(0, { voicing: 2 });
    assert.equal(host.getScene()[0]!.voicing, 2);
    host.onOpenSet({ id: 'metro90', balls: [{ bpm: 90, material: 1 }] });
    assert.deepEqual(stage.currentSet, { type: 'builtin', id: 'metro90' });
    host.onLoadConfig([40, 80], [{ x: 0.5, length: 0.3, material: 3, bpm: 100 }], 'Mine');
    assert.deepEqual([stage.currentSet, stage.presets, stage.scene[0]!.sounding], [{ type: 'scheme', name: 'Mine' }, [40, 80], true]);
    host.onClearScene();
    assert.equal(stage.scene.length, 0);
    host.onLanguageChange();
    assert.equal(calls.texts, 1);
  });
});
