// A routine as an export renders it: its parts in order, each a scene with its length, its
// share of the scheme's tempos and the bars of count-in it asks for. Where a part comes from
// (a routine file, or a stored routine and its saved schemes) is its reader's business.

import type { PartLength } from '../store/routine_parts.ts';
import type { ExportScene } from './export_request.ts';

export interface ExportPart {
  readonly scene: ExportScene;
  readonly length: PartLength;
  /** Percent of every ball's tempo, 50..150. */
  readonly tempo: number;
  /** Bars of count-in before the part's beat 0, 0..2. */
  readonly countIn: number;
}

export interface RoutineRequest {
  readonly parts: readonly ExportPart[];
  /** The length of an open part in bars of its lead ball; null when none was given. */
  readonly openBars: number | null;
  readonly sampleRate: number;
}
