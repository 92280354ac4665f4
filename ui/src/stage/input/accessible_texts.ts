// Names and descriptions that only assistive technology reads: the stage's own, the icon
// buttons', the picker's and the group of ball stops', and the page's language, which picks the
// reader's voice. Applied often (with the read-out), so an element is written only when its
// text changed: a screen reader may speak every change it sees.

import type { StageTexts } from '../scene/services.ts';

const labels: readonly (readonly [string, string])[] = [
  ['stage', 'stageLabel'],
  ['ball-stops', 'ballsLabel'],
  ['sets-toggle', 'labelSets'],
  ['menu-toggle', 'labelMenu'],
  ['materials-toggle', 'labelInstruments'],
  ['materials-menu', 'labelInstruments'],
];

const descriptions: readonly (readonly [string, string])[] = [
  ['stage-description', 'stageDescription'],
  ['ball-keys', 'ballKeys'],
];

export function applyAccessibleTexts(doc: Document, texts: StageTexts): void {
  const root = doc.documentElement;
  if (root.lang !== texts.language()) root.lang = texts.language();
  for (const [id, key] of labels) {
    const el = doc.getElementById(id);
    const text = texts.ui(key);
    if (el && el.getAttribute('aria-label') !== text) el.setAttribute('aria-label', text);
  }
  for (const [id, key] of descriptions) {
    const el = doc.getElementById(id);
    const text = texts.ui(key);
    if (el && el.textContent !== text) el.textContent = text;
  }
}
