// What the Export… box offers to render: the scene on the stage, each saved scheme, each stored
// routine (its parts whose scheme is gone left out, as playing skips them). Each is read from
// the stage or the store when the export starts, so it renders what is there at that moment.

import { sceneSource, stageSource, type ExportSource, type PlaySettings } from '../export/export_request.ts';
import { loadRoutines } from '../store/routines_store.ts';
import { loadSchemes } from '../store/schemes_store.ts';
import type { MaybeStorage } from '../store/storage_access.ts';
import type { StageControls } from '../stage/controls/stage_controls.ts';
import { playableRoutine, schemeToPlay } from './scheme_play.ts';

export interface ExportChoice {
  /** The option's value, what it is rather than where it stands in a list, so a choice made
   *  before a list changed still names the same thing: "scene", "scheme:<name>", "routine:<name>". */
  readonly value: string;
  readonly kind: 'scene' | 'scheme' | 'routine';
  /** The name a file is offered under; empty for the scene (the caller names it). */
  readonly name: string;
  /** A routine with an open part needs its bars. */
  readonly openParts: boolean;
  source(): ExportSource;
}

/** The settings in use now: a scheme or part plays under them where it carries none of its own. */
function settingsInUse(controls: StageControls): PlaySettings {
  return {
    musical: controls.getMusical(),
    measure: controls.getMeasure(),
    accent: controls.getAccent(),
    practice: controls.getPractice(),
  };
}

export function exportChoices(controls: StageControls, storage: MaybeStorage): ExportChoice[] {
  const schemes = loadSchemes(storage);
  const byName = new Map(schemes.map((scheme) => [scheme.name, scheme]));
  const choices: ExportChoice[] = [
    {
      value: 'scene',
      kind: 'scene',
      name: '',
      openParts: false,
      source: () => {
        const { practice, ...settings } = settingsInUse(controls);
        return stageSource({ entries: controls.getScene(), settings, practice });
      },
    },
  ];
  schemes.forEach((scheme) =>
    choices.push({
      value: `scheme:${scheme.name}`,
      kind: 'scheme',
      name: scheme.name,
      openParts: false,
      // Played as Open plays it: what it does not carry comes from the settings in use.
      source: () => sceneSource(schemeToPlay(scheme), settingsInUse(controls), scheme.name),
    }),
  );
  loadRoutines(storage).forEach((routine) => {
    const playable = routine.parts.filter((part) => byName.has(part.scheme));
    if (playable.length === 0) return;
    choices.push({
      value: `routine:${routine.name}`,
      kind: 'routine',
      name: routine.name,
      openParts: playable.some((part) => part.length.kind === 'open'),
      source: () => ({
        kind: 'routine',
        routine: playableRoutine(storage, routine),
        settings: settingsInUse(controls),
      }),
    });
  });
  return choices;
}
