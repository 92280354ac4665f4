// A scheme file's text as an export reads it: the page's own reader of `.pendalo` files, so a
// track is rendered from exactly what opening the file would put on the stage. A file that the
// reader refuses is refused here with its reason, in the one line the command line prints.

import type { PracticeValue } from '../store/practice_value.ts';
import { readSchemeFile, type FileScheme, type SchemeFileProblem } from '../store/scheme_file.ts';
import { schemeSettingsFromValue, type SchemeSettings } from '../store/scheme_settings.ts';
import type { Checked, ExportScene } from './export_request.ts';
import type { ExportPart } from './routine_request.ts';

const refusals: Record<SchemeFileProblem, string> = {
  tooLarge: 'the file is larger than 1 MB',
  notJson: 'the file is not a scheme file',
  notPendalo: 'the file is not a scheme file',
  newer: 'the file was written by a newer Pendalo',
  empty: 'the file holds no scene',
};

/** What a file or the store gives an export: one scene, or a routine's parts. */
export type ExportSource =
  | { readonly kind: 'scene'; readonly scene: ExportScene }
  | { readonly kind: 'routine'; readonly parts: readonly ExportPart[] };

/** A scheme's scene; one without settings sounds with the stored settings' defaults, one without
 *  practice settings plays without the practice tools. */
export function exportScene(
  scene: FileScheme['scene'],
  settings: SchemeSettings | null | undefined,
  practice?: PracticeValue | null,
): ExportScene {
  const shaped = { entries: scene, settings: settings ?? schemeSettingsFromValue({})! };
  return practice ? { ...shaped, practice } : shaped;
}

/** A part's count-in: its scheme's practice settings', else the one given for all. */
export function partCountIn(practice: PracticeValue | null | undefined, otherwise: number): number {
  return practice ? practice.countIn : otherwise;
}

export function sourceFromSchemeText(text: string, countIn = 0): Checked<ExportSource> {
  const reading = readSchemeFile(text);
  if (!reading.ok) return { ok: false, message: refusals[reading.problem] };
  const content = reading.content;
  if (content.kind === 'scheme') {
    const { scene, settings, practice } = content.scheme;
    return { ok: true, value: { kind: 'scene', scene: exportScene(scene, settings, practice) } };
  }
  const parts = content.routine.parts.map((part) => ({
    scene: exportScene(part.scheme.scene, part.scheme.settings, part.scheme.practice),
    length: part.length,
    tempo: part.tempo,
    countIn: partCountIn(part.scheme.practice, countIn),
  }));
  return { ok: true, value: { kind: 'routine', parts } };
}
