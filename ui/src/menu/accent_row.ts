// The accent pattern of a Scene card: one dot a beat, which a click moves to its next level,
// − and + for the bar length, and a reset to the bar rule. The card is not rebuilt after an
// edit, so the row redraws its own dots from what the stage then holds.

import { nextLevel, resizeAccents, type BeatLevel } from '../music/rhythm.ts';
import { uiText } from '../texts/localisation.ts';
import type { UiTextKey } from '../texts/ui_texts.ts';
import { button, element } from './menu_dom.ts';

const LEVEL_WORDS: readonly UiTextKey[] = ['levelSilent', 'levelNormal', 'levelMedium', 'levelStrong'];

export interface ShownAccents {
  accents: readonly BeatLevel[];
  /** The ball's own pattern; otherwise the bar rule's, shown dimmed. */
  own: boolean;
}

/**
 * `change` stores a new pattern (null: back to the bar rule) and gives what the ball then
 * shows, or null when the ball is gone.
 */
export function accentRow(
  doc: Document,
  shown: ShownAccents,
  change: (accents: BeatLevel[] | null) => ShownAccents | null,
): HTMLElement {
  let current = shown;
  const dots = element(doc, 'div', 'accent-dots');
  const field = element(doc, 'div', 'accent-field');
  const apply = (accents: BeatLevel[] | null) => {
    const next = change(accents);
    if (next) current = next;
    draw();
  };
  const draw = () => {
    field.classList.toggle('rule', !current.own);
    dots.replaceChildren(
      ...current.accents.map((level, beat) => {
        const dot = button(doc, `accent-dot level-${level}`, level === 0 ? '·' : '●', () => {
          const accents = [...current.accents];
          accents[beat] = nextLevel(level);
          apply(accents);
        });
        dot.setAttribute('aria-label', `${uiText('beatLabel')} ${beat + 1}: ${uiText(LEVEL_WORDS[level]!)}`);
        return dot;
      }),
    );
  };
  const shorter = button(doc, 'accent-size', '−', () => apply(resizeAccents(current.accents, -1)));
  shorter.setAttribute('aria-label', uiText('accentsShorter'));
  const longer = button(doc, 'accent-size', '+', () => apply(resizeAccents(current.accents, 1)));
  longer.setAttribute('aria-label', uiText('accentsLonger'));
  const reset = button(doc, 'accent-reset', uiText('accentsReset'), () => apply(null));
  const row = element(doc, 'div', 'field-row accent-row');
  row.setAttribute('role', 'group');
  row.setAttribute('aria-label', uiText('fieldAccents'));
  row.append(element(doc, 'span', 'field-label', uiText('fieldAccents')), dots);
  const actions = element(doc, 'div', 'accent-actions');
  actions.append(shorter, longer, reset);
  field.append(row, actions);
  draw();
  return field;
}
