// What the page says to a screen reader: each ball's name on its focus stop and the short
// sentences that announce what a key did. Numbers are the balls' places in the scene, as in
// the Scene tab and the read-out.

import { roundHalfUp } from '../../shared/numbers.ts';
import type { Ball } from '../scene/ball.ts';
import { toneIndexOf } from '../scene/ball_info.ts';
import type { Stage } from '../scene/stage_state.ts';
import { voiceName } from '../scene/sounding.ts';

export function ballName(stage: Stage, ball: Ball): string {
  return `${stage.texts.ui('ballLabel')} ${stage.scene.indexOf(ball) + 1}`;
}

export function tempoWords(stage: Stage, bpm: number): string {
  return `${roundHalfUp(bpm)} ${stage.texts.ui('tempoUnit')}`;
}

export function toneWords(stage: Stage, ball: Ball): string {
  return stage.texts.note(toneIndexOf(ball, stage.layout));
}

export function swingWords(stage: Stage, ball: Ball): string {
  return stage.texts.ui(ball.sounding ? 'swinging' : 'resting');
}

/** "3 per beat", or "None" for a ball without subdivisions. */
export function subdivisionWords(stage: Stage, subdivision: number): string {
  return subdivision > 1
    ? `${subdivision} ${stage.texts.ui('subdivisionPer')}`
    : stage.texts.ui('subdivisionNone');
}

const levelKeys = ['levelSilent', 'levelNormal', 'levelMedium', 'levelStrong'] as const;

/** "Beat 2: medium". */
export function beatLevelWords(stage: Stage, beat: number, level: number): string {
  return `${stage.texts.ui('beatLabel')} ${beat + 1}: ${stage.texts.ui(levelKeys[level] ?? 'levelNormal')}`;
}

/** "Ball 3, 120 BPM, A4, Bell, swinging". */
export function ballLabel(stage: Stage, ball: Ball): string {
  return [
    ballName(stage, ball),
    tempoWords(stage, ball.bpm),
    toneWords(stage, ball),
    voiceName(stage, ball),
    swingWords(stage, ball),
  ].join(', ');
}

/** "Ball 3, 126 BPM", "Ball 3, removed": a ball's name and what became of it. */
export function ballSays(stage: Stage, ball: Ball, what: string): string {
  return `${ballName(stage, ball)}, ${what}`;
}
