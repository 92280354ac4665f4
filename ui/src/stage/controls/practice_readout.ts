// The practice read-outs on the stage: the count-in's number while it clicks, and one line with
// the trainer's tempo, its target and the bars to its next step, and the time sounded this
// session (with the session's length when one is set). Texts are written only when they change.

import { countInNumberAt } from '../../music/practice/count_in.ts';
import { formatSounded, soundedSeconds } from '../../music/practice/session_timer.ts';
import { trainerAt } from '../../music/practice/tempo_trainer.ts';
import { clampTempo } from '../../shared/ranges.ts';
import { leadBall } from '../session/practice_run.ts';
import { planOf, type SessionStage } from '../session/session_state.ts';

export interface PracticeReadout {
  countInNumber: HTMLElement;
  line: HTMLElement;
}

function show(el: HTMLElement, text: string): void {
  if (el.textContent !== text) el.textContent = text;
  const hidden = text === '';
  if (el.hidden !== hidden) el.hidden = hidden;
}

/** The trainer's part of the line: "96 → 120 BPM · 2 bars to the next step". */
export function trainerText(stage: SessionStage, t: number): string {
  const run = stage.session.run;
  const lead = leadBall(stage);
  if (!stage.session.practice.trainer.on || !run.trainer || !lead) return '';
  const plan = planOf(stage, lead);
  if (!plan) return '';
  const reading = trainerAt(run.trainer, plan, t);
  const tempo = Math.round(clampTempo(reading.tempo));
  const target = Math.round(run.trainer.rule.target);
  const bars = reading.bars;
  const head = tempo === target || bars === null ? `${tempo} BPM` : `${tempo} → ${target} BPM`;
  return bars === null ? head : `${head} · ${bars} ${stage.texts.ui('barsToStep')}`;
}

/** The timer's part: sounded time, and the session's length when set. */
export function timerText(stage: SessionStage, t: number): string {
  const sounded = soundedSeconds(stage.session.run.timer, t);
  const minutes = stage.session.practice.timer.minutes;
  if (minutes > 0) return `${formatSounded(sounded)} / ${formatSounded(minutes * 60)}`;
  return sounded > 0 ? formatSounded(sounded) : '';
}

export function updatePracticeReadout(stage: SessionStage, readout: PracticeReadout, t: number): void {
  const c = stage.session.run.countIn;
  const n = c ? countInNumberAt(c.clicks, c.duration, t) : null;
  show(readout.countInNumber, n === null ? '' : String(n));
  const parts = [trainerText(stage, t), timerText(stage, t)].filter((p) => p !== '');
  show(readout.line, parts.join('   '));
}
