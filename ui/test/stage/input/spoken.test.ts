import { before, test } from 'node:test';
import assert from 'node:assert/strict';
import { ballLabel, ballSays, tempoWords } from '../../../src/stage/input/spoken.ts';
import { loadScene } from '../../../src/stage/scene/scene.ts';
import { useLanguage } from '../../../src/texts/localisation.ts';
import { loadCore, makeStage } from '../fixtures.ts';

before(loadCore);

test('a ball is named by its place in the scene, tempo, tone, instrument and swing, in either language', () => {
  const t = makeStage();
  loadScene(
    t.stage,
    [
      { x: 0.9, length: 0.3, material: 0, bpm: 60, seq: 1 },
      { x: 0.1, length: 0.3, material: 4, bpm: 90, seq: 2 },
      { x: 0.5, length: 0.3, material: 1, note: 14, bpm: 119.6, seq: 3, playing: true },
    ],
    false,
  );
  const ball = t.stage.scene[2]!;
  try {
    assert.equal(ballLabel(t.stage, ball), 'Ball 3, 120 BPM, A4, Bell, swinging');
    assert.equal(ballSays(t.stage, ball, tempoWords(t.stage, 126)), 'Ball 3, 126 BPM');
    useLanguage('es');
    assert.equal(ballLabel(t.stage, ball), 'Bola 3, 120 BPM, La4, Campana, oscilando');
    assert.match(ballLabel(t.stage, t.stage.scene[1]!), /^Bola 2, 90 BPM, \S+, Campana grave, en reposo$/);
  } finally {
    useLanguage('en');
  }
});
