// The ball-info read-out: one aligned line per ball with its tempo, tone, material and chord.

import { lengthToTone } from '../../sound/pitch_grid.ts';
import { tempoMarkName } from '../../music/tempo_marks.ts';
import type { Ball } from './ball.ts';
import type { StageLayout } from './layout.ts';
import type { StageTexts } from './services.ts';

export function toneIndexOf(ball: Ball, layout: StageLayout): number {
  return ball.note ?? lengthToTone(ball.thread, layout.minLength, layout.maxLength);
}

export interface InfoLineParts {
  /** 1-based position in the scene. */
  number: number;
  bpm: number;
  musical: boolean;
  noteName: string;
  materialName: string;
  /** Empty for a single note. */
  voicingName: string;
}

/** Alignment pads and never cuts. */
export function formatInfoLine(p: InfoLineParts): string {
  const parts = [
    String(p.number).padStart(2),
    String(Math.round(p.bpm)).padStart(3),
    p.musical ? tempoMarkName(p.bpm) : 'BPM',
    p.noteName.padEnd(4),
    p.materialName,
  ];
  if (p.voicingName) parts.push(p.voicingName);
  return parts.join(' ');
}

export function ballInfoText(
  scene: readonly Ball[],
  layout: StageLayout,
  musical: boolean,
  texts: StageTexts,
  /** What each ball sounds, by name; its material's unless told. */
  voice: (ball: Ball) => string = (ball) => texts.material(ball.material),
): string {
  return scene
    .map((ball, i) =>
      formatInfoLine({
        number: i + 1,
        bpm: ball.gesture.bpm,
        musical,
        noteName: texts.note(toneIndexOf(ball, layout)),
        materialName: voice(ball),
        voicingName: ball.voicing !== 0 ? texts.voicing(ball.voicing) : '',
      }),
    )
    .join('\n');
}
