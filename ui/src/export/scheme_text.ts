// A scheme file's text as an export reads it: the page's own reader of `.pendalo` files, so a
// track is rendered from exactly what opening the file would put on the stage. A file that the
// reader refuses is refused here with its reason, in the one line the command line prints.

import { readSchemeFile, type SchemeFileProblem } from '../store/scheme_file.ts';
import { schemeSettingsFromValue } from '../store/scheme_settings.ts';
import type { Checked, ExportScene } from './export_request.ts';

const refusals: Record<SchemeFileProblem, string> = {
  tooLarge: 'the file is larger than 1 MB',
  notJson: 'the file is not a scheme file',
  notPendalo: 'the file is not a scheme file',
  newer: 'the file was written by a newer Pendalo',
  empty: 'the file holds no scene',
};

export function sceneFromSchemeText(text: string): Checked<ExportScene> {
  const reading = readSchemeFile(text);
  if (!reading.ok) return { ok: false, message: refusals[reading.problem] };
  if (reading.content.kind !== 'scheme') {
    return { ok: false, message: 'the file holds a routine; only schemes can be exported yet' };
  }
  const { scene, settings } = reading.content.scheme;
  // A file without settings sounds with the stored settings' defaults.
  return { ok: true, value: { entries: scene, settings: settings ?? schemeSettingsFromValue({})! } };
}
