// The small overlays around the stage: the ball counter, the ball-info read-out, the set-name
// label and the hint.

import { ballInfoText } from '../scene/ball_info.ts';
import { MAX_BALLS } from '../scene/layout.ts';
import type { Stage } from '../scene/stage_state.ts';
import { voiceName } from '../scene/sounding.ts';

export interface CountChip {
  el: HTMLElement;
  /** The count last written, so the element is touched only when it changes. */
  lastCount: number;
}

export function updateCountChip(chip: CountChip, n: number): void {
  if (n === chip.lastCount) return;
  chip.lastCount = n;
  chip.el.textContent = `${n}/${MAX_BALLS}`;
  chip.el.classList.toggle('full', n >= MAX_BALLS);
}

export function updateBallInfo(stage: Stage, el: HTMLElement, menuOpen: boolean): void {
  if (stage.locked || stage.scene.length === 0 || menuOpen) {
    el.hidden = true;
    el.textContent = '';
    return;
  }
  el.textContent = ballInfoText(stage.scene, stage.layout, stage.settings.musical, stage.texts, (b) =>
    voiceName(stage, b),
  );
  el.hidden = false;
}

/** Shows where the scene came from and stores it; the label hides when there is nothing to say. */
export function updateSetName(stage: Stage, el: HTMLElement): void {
  const set = stage.currentSet;
  let text = '';
  if (set?.type === 'builtin') text = stage.texts.setName(set.id) ?? '';
  else if (set?.type === 'scheme') text = set.name;
  el.textContent = text;
  el.hidden = text === '';
  stage.persistence.storeCurrentSet(set);
}

export function fadeHint(el: HTMLElement): void {
  el.style.opacity = '0';
}
