// A boot that failed part-way leaves the stage as a core that never loaded would: no frame
// loop, presses ignored, and no sound from balls it may already have started. Nothing is
// removed or stored, so the stored scene is still there for the next start.

import type { Stage } from './scene/stage_state.ts';

export function abandonBoot(stage: Stage, stopLoop: () => void): void {
  stopLoop();
  stage.booted = false;
  try {
    stage.engine.setPaused(true);
  } catch {
    // An engine that cannot pause has nothing scheduled worth stopping.
  }
}
