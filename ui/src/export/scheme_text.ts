// A scheme file's text as an export reads it: `{"pendalo": 1, "name": …, "scene": [entries as
// stored], "settings": {"musical", "measure", "accent"}}`. Entries are checked as stored ones
// are; a newer `pendalo` number is refused. Until the page reads scheme files for itself, this
// is the export's own reader, behind one function taking the text.

import { clampBarLength } from '../shared/ranges.ts';
import { sanitizeEntries } from '../store/scene_entries.ts';
import { accentFromText } from '../store/settings_store.ts';
import { isRecord, parseJson } from '../store/storage_access.ts';
import type { Checked, ExportScene } from './export_request.ts';

/** The newest file format this build reads. */
export const SCHEME_FILE_VERSION = 1;

export function sceneFromSchemeText(text: string): Checked<ExportScene> {
  const parsed = parseJson(text);
  if (!parsed || !isRecord(parsed.value)) return { ok: false, message: 'the file is not a scheme file' };
  const file = parsed.value;
  if (typeof file.pendalo !== 'number' || !Number.isFinite(file.pendalo))
    return { ok: false, message: 'the file is not a scheme file' };
  if (file.pendalo > SCHEME_FILE_VERSION)
    return { ok: false, message: 'the file was written by a newer Pendalo' };
  if (!Array.isArray(file.scene)) return { ok: false, message: 'the file holds no scene' };
  const settings = isRecord(file.settings) ? file.settings : {};
  return {
    ok: true,
    value: {
      entries: sanitizeEntries(file.scene),
      settings: {
        musical: settings.musical === true,
        measure: settings.measure === undefined ? 4 : clampBarLength(settings.measure),
        accent: accentFromText(settings.accent),
      },
    },
  };
}
