// The routine's read-out on the stage: the part's name, its place in the routine and the bars or
// time left of it (an open part shows the Next hint instead), between Previous and Next buttons. The line is plain text a screen
// reader can reach at will; only a change of part is said aloud, once, through the page's live
// region, never every bar.

import { formatSounded } from '../../music/practice/session_timer.ts';
import { leadBall } from '../session/practice_run.ts';
import { partBarLines } from '../session/routine_player.ts';
import { partLeft, type PartLeft } from '../../music/practice/routine_steps.ts';
import type { SessionStage } from '../session/session_state.ts';

export interface RoutineReadout {
  /** The line with the Previous and Next buttons around it, shown while a routine plays. */
  bar: HTMLElement;
  line: HTMLElement;
  /** Says a line through the page's live region (a line of its own, as a reader hears it). */
  say(text: string): void;
  /** The run and its change count last announced. */
  said: { run: object | null; changes: number };
}

/** What is left, as the line shows it. */
export function leftText(stage: SessionStage, left: PartLeft): string {
  const ui = (key: string) => stage.texts.ui(key);
  if (left === null) return ui('routineNextHint');
  if ('bars' in left) return `${left.bars} ${ui(left.bars === 1 ? 'routineBarLeft' : 'routineBarsLeft')}`;
  return `${formatSounded(Math.ceil(left.seconds))} ${ui('routineTimeLeft')}`;
}

/** "Verse · 2/5 · 3 bars left", or nothing while no routine plays. */
export function routineText(stage: SessionStage, t: number): string {
  const run = stage.session.routine;
  const part = run?.routine.parts[run.place.part];
  if (!run || !part) return '';
  const place = `${run.place.part + 1}/${run.routine.parts.length}`;
  // Before the part's beat 0 (its count-in) the whole part is still to come.
  const now = Math.max(t, run.place.startedAt);
  const lead = leadBall(stage);
  const lines = lead ? partBarLines(stage, lead, run.place, part.length, now) : [];
  const left = partLeft(part.length, run.place.startedAt, now, lines);
  return `${part.name} · ${place} · ${leftText(stage, left)}`;
}

export function updateRoutineReadout(stage: SessionStage, readout: RoutineReadout, t: number): void {
  const text = routineText(stage, t);
  const { line, bar } = readout;
  if (line.textContent !== text) line.textContent = text;
  if (bar.hidden !== (text === '')) bar.hidden = text === '';
  const run = stage.session.routine;
  if (!run || (run === readout.said.run && run.changes === readout.said.changes)) return;
  readout.said = { run, changes: run.changes };
  const part = run.routine.parts[run.place.part];
  if (part) {
    const place = `${run.place.part + 1}/${run.routine.parts.length}`;
    readout.say(`${stage.texts.ui('routinePart')} ${place}: ${part.name}`);
  }
}
