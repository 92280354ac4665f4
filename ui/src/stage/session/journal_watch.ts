// The practice session as the journal looks at it: what swings (a routine, a starter set, a scheme
// or a free scene), the routine's part, the lead ball's tempo as the trainer has scaled it, and
// the practice tools switched on. Read from the session's own record, never worked out again.

import type { PlayObservation } from '../../journal/play_observation.ts';
import type { PlayedPiece } from '../../journal/session_recorder.ts';
import type { PracticeTool } from '../../journal/journal_session.ts';
import { leadBall } from './practice_run.ts';
import type { SessionStage } from './session_state.ts';

function playedPiece(stage: SessionStage): Omit<PlayedPiece, 'tempo' | 'tools'> {
  if (stage.session.routine) return { kind: 'routine', name: stage.session.routine.routine.name };
  const set = stage.currentSet;
  if (set?.type === 'builtin') return { kind: 'set', name: set.id };
  if (set?.type === 'scheme') return { kind: 'scheme', name: set.name };
  return { kind: 'scene', name: '' };
}

function toolsOn(stage: SessionStage): PracticeTool[] {
  const p = stage.session.practice;
  const on: [PracticeTool, boolean][] = [
    ['countIn', p.countIn > 0],
    ['trainer', p.trainer.on],
    ['gap', p.gap.on],
    ['timer', p.timer.minutes > 0],
  ];
  return on.filter(([, flag]) => flag).map(([tool]) => tool);
}

/** The lead (the swinging ball with the lowest seq) at the trainer's present scale, to 0.1 bpm. */
function leadTempo(stage: SessionStage): number | null {
  const lead = leadBall(stage);
  if (!lead) return null;
  const trainer = stage.session.practice.trainer.on ? stage.session.run.trainer : null;
  const tempo = lead.gesture.bpm * (trainer?.factor ?? 1);
  return Math.round(Math.min(300, Math.max(1, tempo)) * 10) / 10;
}

export function observePlay(stage: SessionStage): PlayObservation {
  const tempo = leadTempo(stage);
  const part = stage.session.routine?.routine.parts[stage.session.routine.place.part]?.name ?? null;
  return {
    swinging: !stage.paused && tempo !== null,
    paused: stage.paused,
    piece: tempo === null ? null : { ...playedPiece(stage), tempo, tools: toolsOn(stage) },
    part,
  };
}
