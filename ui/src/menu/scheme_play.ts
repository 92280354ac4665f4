// A stored scheme and a stored routine as the stage plays them: Open, a routine's Play and the
// Export… box all read them through here, so each plays what the others play.

import type { PlayRoutine, PlayScheme } from '../stage/session/routine_run.ts';
import type { Routine } from '../store/routines_store.ts';
import { loadSchemes, type Scheme } from '../store/schemes_store.ts';
import type { MaybeStorage } from '../store/storage_access.ts';

/** The scheme with everything it carries: its favourites, balls, settings and practice settings. */
export function schemeToPlay(scheme: Scheme): PlayScheme {
  return {
    tempos: [...scheme.presets],
    balls: scheme.balls.map((b) => ({ ...b })),
    practice: scheme.practice ?? null,
    settings: scheme.settings ?? null,
  };
}

/** The routine with every part's scheme read from the store now, null where it is gone. */
export function playableRoutine(storage: MaybeStorage, routine: Routine): PlayRoutine {
  const schemes = new Map(loadSchemes(storage).map((scheme) => [scheme.name, scheme]));
  const parts = routine.parts.map((part) => {
    const scheme = schemes.get(part.scheme);
    return {
      name: part.scheme,
      scheme: scheme ? schemeToPlay(scheme) : null,
      length: part.length,
      tempo: part.tempo,
    };
  });
  return { name: routine.name, parts, loop: routine.loop };
}
