import { before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { createStageControls } from '../../../src/stage/controls/stage_controls.ts';
import { loadScene } from '../../../src/stage/scene/scene.ts';
import { pauseScene } from '../../../src/stage/controls/pause.ts';
import { leadBarLength } from '../../../src/stage/session/practice_run.ts';
import { planOf } from '../../../src/stage/session/session_state.ts';
import { loadCore, makeStage } from '../fixtures.ts';

before(loadCore);

function controlled(musical = false) {
  const t = makeStage({ settings: { musical } });
  loadScene(t.stage, [{ x: 0.5, length: 0.3, material: 0, bpm: 60, playing: true }], false);
  const calls = { menu: 0, texts: 0 };
  const controls = createStageControls(t.stage, {
    refreshMenu: () => {
      calls.menu++;
    },
    refreshTexts: () => {
      calls.texts++;
    },
  });
  return { ...t, controls, calls, ball: t.stage.scene[0]! };
}

describe('the stage controls the menu holds', () => {
  test('musical mode is stored, restarts sounding balls and refreshes the menu', () => {
    const { controls, stage, engine, store, calls, ball } = controlled();
    engine.time = 20;
    controls.onMusicalChange(true);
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
      const { controls, stage, engine, store, ball } = controlled(musical);
      engine.time = 30;
      controls.onMeasureChange(given);
      assert.equal(stage.settings.measure, kept);
      assert.ok(store.writes.includes(`measure=${kept}`));
      assert.equal(ball.start === 30.06, restarts);
    });
  }

  test('settings are stored and take effect', () => {
    const { controls, stage, engine, store } = controlled();
    controls.onShowTempoChange(true);
    controls.onHapticsChange(false);
    controls.onAccentChange('ring');
    controls.onPresets([90, 60]);
    assert.deepEqual(
      [controls.getShowTempo(), controls.getHaptics(), controls.getAccent(), engine.accent],
      [true, false, 'ring', 'ring'],
    );
    assert.deepEqual(controls.getPresets(), [90, 60]);
    assert.notEqual(controls.getPresets(), stage.presets);
    assert.deepEqual(
      store.writes.filter((w) => !w.startsWith('scene')),
      ['showTempo=true', 'haptics=false', 'accent="ring"', 'presets=[90,60]'],
    );
  });

  test('tap tempo, edits, sets, schemes and clearing reach the scene', () => {
    const { controls, stage, calls } = controlled();
    controls.onTapTempo(120);
    assert.equal(controls.getSceneBalls()[0]!.bpm, 120);
    controls.onEditBall(0, { voicing: 2 });
    assert.equal(controls.getScene()[0]!.voicing, 2);
    controls.onOpenSet({ id: 'metro90', balls: [{ bpm: 90, material: 1 }] });
    assert.deepEqual(stage.currentSet, { type: 'builtin', id: 'metro90' });
    controls.onOpenScheme(
      { tempos: [40, 80], balls: [{ x: 0.5, length: 0.3, material: 3, bpm: 100 }], practice: null },
      'Mine',
    );
    assert.deepEqual(
      [stage.currentSet, stage.presets, stage.scene[0]!.sounding],
      [{ type: 'scheme', name: 'Mine' }, [40, 80], true],
    );
    controls.onClearScene();
    assert.equal(stage.scene.length, 0);
    controls.onLanguageChange();
    assert.equal(calls.texts, 1);
  });
});

describe('a scheme opened', () => {
  test('what it carries is put in use and stored before its balls start; what it does not stays as set', () => {
    const balls = [{ x: 0.5, length: 0.3, material: 3, bpm: 100, note: 10 }];
    const { controls, stage, engine, store, calls } = controlled();
    const gap = { on: true, play: 1, mute: 1, random: 0 };
    const practice = { ...controls.getPractice(), gap };
    controls.onOpenScheme(
      { tempos: [], balls, practice, settings: { musical: true, measure: 3, accent: 'ring' } },
      'Carried',
    );
    assert.deepEqual(
      [
        controls.getMusical(),
        controls.getMeasure(),
        controls.getAccent(),
        engine.accent,
        controls.getPractice().gap,
      ],
      [true, 3, 'ring', 'ring', gap],
    );
    assert.ok(
      store.writes.includes('musical=true') && store.writes.includes('measure=3'),
      store.writes.join(),
    );
    assert.equal(calls.menu, 1);
    // Its ball starts under them: three beats to the bar, on the gap trainer's plan.
    assert.equal(leadBarLength(stage), 3);
    assert.notEqual(planOf(stage, stage.scene[0]!), null);
    controls.onOpenScheme({ tempos: [], balls, practice: null }, 'Older');
    assert.deepEqual(
      [controls.getMusical(), controls.getMeasure(), controls.getPractice().gap],
      [true, 3, gap],
    );
  });
});

describe('a routine through the controls', () => {
  const routine = {
    name: 'Set',
    loop: false,
    parts: [
      {
        name: 'A',
        scheme: { tempos: [], balls: [{ x: 0.5, length: 0.4, material: 3, bpm: 120 }], practice: null },
        length: { kind: 'bars', bars: 2 } as const,
        tempo: 100,
      },
    ],
  };

  test('Play on a paused stage plays from the resume; Stop pauses on the part; a scheme opened by hand ends it', () => {
    const { controls, stage, engine } = controlled();
    engine.time = 20;
    pauseScene(stage);
    engine.time = 30;
    assert.equal(controls.onPlayRoutine(routine), true);
    assert.deepEqual([stage.paused, controls.getRoutinePlaying()], [false, 'Set']);
    assert.equal(stage.scene[0]!.start, 30.06);
    assert.equal(stage.session.routine!.place.startedAt, 30.06);
    controls.onStopRoutine();
    assert.deepEqual([stage.paused, controls.getRoutinePlaying(), stage.scene.length], [true, null, 1]);
    controls.onPlayRoutine(routine);
    controls.onOpenScheme(
      { tempos: [], balls: [{ x: 0.5, length: 0.3, material: 0, bpm: 60 }], practice: null },
      'Other',
    );
    assert.equal(controls.getRoutinePlaying(), null);
    const nothing = { ...routine, parts: [{ ...routine.parts[0]!, scheme: null }] };
    assert.equal(controls.onPlayRoutine(nothing), false);
  });
});
