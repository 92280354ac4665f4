import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { practiceWords, togglePractice } from '../../../src/stage/input/practice_keys.ts';
import { practiceOff } from '../../../src/store/practice_store.ts';

describe('the practice keys', () => {
  test('C steps the count-in off, 1, 2 and round; R and G switch a trainer and keep its values', () => {
    let settings = practiceOff();
    const heard: string[] = [];
    for (let i = 0; i < 3; i++) {
      settings = togglePractice(settings, 'countIn');
      heard.push(practiceWords(settings, 'countIn').join(' '));
    }
    assert.deepEqual(heard, ['countIn countInOneBar', 'countIn countInTwoBars', 'countIn countInOff']);

    const tuned = {
      ...practiceOff(),
      trainer: { on: false, step: -3, every: 8, unit: 'seconds' as const, target: 60 },
    };
    const on = togglePractice(tuned, 'trainer');
    assert.deepEqual(on.trainer, { ...tuned.trainer, on: true });
    assert.deepEqual(practiceWords(on, 'trainer'), ['tempoTrainer', 'saidOn']);
    assert.deepEqual(togglePractice(on, 'trainer'), tuned);

    const gap = togglePractice({ ...tuned, gap: { on: false, play: 2, mute: 3, random: 40 } }, 'gap');
    assert.deepEqual(gap.gap, { on: true, play: 2, mute: 3, random: 40 });
    assert.deepEqual(gap.trainer, tuned.trainer, 'the other tools stay as they were');
    assert.deepEqual(practiceWords(togglePractice(gap, 'gap'), 'gap'), ['gapTrainer', 'saidOff']);
  });
});
