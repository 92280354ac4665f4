// A scheme file as an export's source: the page's own reader of `.pendalo` files, so a
// track is rendered from exactly what opening the file would put on the stage. A file that the
// reader refuses is refused here with its reason, in the one line the command line prints. The
// own sounds the file carries are the ones its balls strike, each in a slot of its own.

import type { PlayScheme } from '../stage/session/routine_run.ts';
import { practiceOff } from '../store/practice_store.ts';
import { readSchemeFile, type FileScheme, type SchemeFileProblem } from '../store/scheme_file.ts';
import { schemeSettingsFromValue } from '../store/scheme_settings.ts';
import { sceneSource, type Checked, type ExportSource, type PlaySettings } from './export_request.ts';

const refusals: Record<SchemeFileProblem, string> = {
  tooLarge: 'the file is larger than 48 MB',
  notJson: 'the file is not a scheme file',
  notPendalo: 'the file is not a scheme file',
  newer: 'the file was written by a newer Pendalo',
  empty: 'the file holds no scene',
};

/** The settings of a fresh start of the program, for a file played with no stage behind it. */
export function freshSettings(): PlaySettings {
  return { ...schemeSettingsFromValue({})!, practice: practiceOff() };
}

/** A file's scheme with everything it carries, as Open plays it. */
function fileSchemeToPlay(scheme: FileScheme): PlayScheme {
  return { tempos: [], balls: scheme.scene, practice: scheme.practice, settings: scheme.settings };
}

/** The file's scheme or routine, played over `settings` where it carries none of its own. */
export function sourceFromSchemeText(text: string, settings = freshSettings()): Checked<ExportSource> {
  const reading = readSchemeFile(text);
  if (!reading.ok) return { ok: false, message: refusals[reading.problem] };
  const content = reading.content;
  const own = reading.sounds;
  if (content.kind === 'scheme') {
    const { scheme } = content;
    return { ok: true, value: { ...sceneSource(fileSchemeToPlay(scheme), settings, scheme.name), own } };
  }
  const { routine } = content;
  const parts = routine.parts.map((part) => ({
    name: part.scheme.name,
    scheme: fileSchemeToPlay(part.scheme),
    length: part.length,
    tempo: part.tempo,
  }));
  return {
    ok: true,
    value: { kind: 'routine', routine: { name: routine.name, parts, loop: false }, settings, own },
  };
}
