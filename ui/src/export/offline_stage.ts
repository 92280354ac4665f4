// A stage with no window: the scene is loaded and started by the stage's own rules (tones,
// tempos, bar lengths, offsets), so an export plays what the stage would play, whatever the
// stage learns later. Nothing is drawn or stored.

import { makeLayout, computeBallRadius, type StageLayout } from '../stage/scene/layout.ts';
import { loadScene } from '../stage/scene/scene.ts';
import type { SoundPort, StagePersistence } from '../stage/scene/services.ts';
import { removeBall } from '../stage/scene/sounding.ts';
import { beatsPerBar, createStage, type Stage } from '../stage/scene/stage_state.ts';
import { practiceOff } from '../store/practice_store.ts';
import type { ExportScene } from './export_request.ts';

/** The window a scene without stored tones is measured in: the program's first window. */
const WIDTH = 1280;
const HEIGHT = 800;

export function defaultLayout(): StageLayout {
  return makeLayout(WIDTH, HEIGHT, computeBallRadius(WIDTH, HEIGHT));
}

const nothing = () => undefined;
const noStore: StagePersistence = {
  storeScene: nothing,
  storePaused: nothing,
  storeMaterial: nothing,
  storeVoicing: nothing,
  storeCurrentSet: nothing,
  storeMaterialsOpen: nothing,
  storeShowTempo: nothing,
  storeHaptics: nothing,
  storeMusical: nothing,
  storeMeasure: nothing,
  storeAccent: nothing,
  storeSoundOffset: nothing,
  storePresets: nothing,
};

/**
 * The scene loaded on a stage of its own, its swinging balls registered with `engine`, under
 * the scene's practice tools (the trainer's steps, the gaps drawn from `seed`).
 */
export function playScene(scene: ExportScene, engine: SoundPort, layout = defaultLayout(), seed = 1): Stage {
  const stage = createStage({
    layout,
    engine,
    persistence: noStore,
    texts: {
      ui: () => '',
      material: () => '',
      voicing: () => '',
      note: () => '',
      setName: () => undefined,
      language: () => 'en',
    },
    chrome: { fadeHint: nothing, refreshSetName: nothing, showPaused: nothing },
    settings: { ...scene.settings, practice: scene.practice ?? practiceOff() },
    newSeed: () => seed,
  });
  engine.setAccent(scene.settings.accent);
  loadScene(stage, scene.entries, false);
  return stage;
}

/** Unregisters every ball and frees what the core holds for it. */
export function closeStage(stage: Stage): void {
  for (const ball of [...stage.scene]) removeBall(stage, ball);
}

/** Seconds of one bar of the lead ball (the swinging ball of lowest seq); null when none swings. */
export function leadBar(stage: Stage): number | null {
  let lead: Stage['scene'][number] | null = null;
  for (const ball of stage.scene) if (ball.sounding && (!lead || ball.seq < lead.seq)) lead = ball;
  if (!lead?.schedule) return null;
  return lead.schedule.beat_duration * beatsPerBar(stage);
}
