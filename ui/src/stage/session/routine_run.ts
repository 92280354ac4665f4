// A routine as the stage plays it: each part with its scheme already read from the store (or
// none, when the scheme is gone), and where the playing stands. The menu resolves the stored
// names into this record; the stage never reads the routines' store itself.

import type { Ball } from '../scene/ball.ts';
import type { GapRules } from './practice_state.ts';
import type { PracticeSettings } from '../../store/practice_store.ts';
import type { PartLength } from '../../store/routine_parts.ts';
import type { SchemeSettings } from '../../store/scheme_settings.ts';
import type { RoutinePlace } from '../../music/practice/routine_steps.ts';
import type { SceneEntry } from '../scene/services.ts';

/**
 * A saved scheme as Open and a routine's part play it. What it carries (its settings, its
 * practice settings) is put in use before its balls start; what it does not carry stays as set.
 */
export interface PlayScheme {
  readonly tempos: readonly number[];
  readonly balls: readonly SceneEntry[];
  readonly practice: PracticeSettings | null;
  /** Musical mode, beats per bar and accent style it was saved with (absent: none). */
  readonly settings?: SchemeSettings | null;
  /** Only the balls stored as swinging start (the stage's own scene, as after a start of the
   *  page); a saved scheme starts every ball. */
  readonly playingOnly?: boolean;
}

export interface PlayPart {
  /** The scheme's name: the part's name on the stage. */
  readonly name: string;
  /** Null when the scheme is no longer stored: the part is skipped. */
  readonly scheme: PlayScheme | null;
  readonly length: PartLength;
  /** Percent of every ball's tempo. */
  readonly tempo: number;
}

export interface PlayRoutine {
  readonly name: string;
  readonly parts: readonly PlayPart[];
  readonly loop: boolean;
}

export interface RoutineRun {
  readonly routine: PlayRoutine;
  place: RoutinePlace;
  /** One more at every change of part, so that each is announced once. */
  changes: number;
  /** The settings in use when Play was pressed: a part plays under them where it carries none,
   *  whatever the parts before it carried. */
  readonly inUse: { readonly settings: SchemeSettings; readonly practice: PracticeSettings };
}

/** A part's balls after the routine handed over to the next, drawn on until its line is heard. */
export interface LeavingBalls {
  readonly balls: readonly Ball[];
  /** The bar line the next part starts on, in scene time. */
  readonly until: number;
  /** Their own part's gap trainer, which dims their resting beats as it left them out. */
  readonly gapRules: GapRules;
}
