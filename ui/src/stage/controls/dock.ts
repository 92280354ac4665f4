// The dock under the stage: Lock, Mute, Pause and the voicing that new balls get.

import { VOICING_MAX } from '../../sound/voicings.ts';
import { togglePause } from './pause.ts';
import type { PageElements } from './page_elements.ts';
import { stepRoutine } from '../session/routine_player.ts';
import type { SessionStage } from '../session/session_state.ts';

export function updateVoicingButton(stage: SessionStage, el: HTMLElement): void {
  el.textContent = stage.texts.voicing(stage.currentVoicing);
  // The name alone ("Single") would not say what the button sets.
  el.setAttribute('aria-label', `${stage.texts.ui('newBallChord')}: ${el.textContent}`);
}

export function updateLockButton(stage: SessionStage, els: PageElements): void {
  els.lockBtn.textContent = stage.texts.ui(stage.locked ? 'unlock' : 'lock');
  els.lockBtn.classList.toggle('active', stage.locked);
  els.body.classList.toggle('locked', stage.locked);
}

export function toggleLock(stage: SessionStage, els: PageElements): void {
  stage.locked = !stage.locked;
  updateLockButton(stage, els);
}

export function toggleMute(stage: SessionStage, els: PageElements): void {
  stage.muted = !stage.muted;
  stage.engine.setMuted(stage.muted);
  els.muteBtn.classList.toggle('active', stage.muted);
  els.muteBtn.setAttribute('aria-pressed', String(stage.muted));
}

export function cycleVoicing(stage: SessionStage, els: PageElements): void {
  stage.currentVoicing = (stage.currentVoicing + 1) % (VOICING_MAX + 1);
  stage.persistence.storeVoicing(stage.currentVoicing);
  updateVoicingButton(stage, els.voicingBtn);
}

export function wireDock(stage: SessionStage, els: PageElements, afterLock: () => void): void {
  els.lockBtn.addEventListener('click', () => {
    toggleLock(stage, els);
    afterLock();
  });
  els.muteBtn.addEventListener('click', () => toggleMute(stage, els));
  els.pauseBtn.addEventListener('click', () => togglePause(stage));
  els.voicingBtn.addEventListener('click', () => cycleVoicing(stage, els));
  // The lock keeps the scene as it is against presses, a routine's parts included.
  for (const [button, direction] of [
    [els.routinePrev, -1],
    [els.routineNext, 1],
  ] as const) {
    button.addEventListener('click', () => {
      if (!stage.locked) stepRoutine(stage, direction);
    });
  }
}
