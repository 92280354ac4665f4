// What the practice keys do to the practice settings, and what the player hears back: C steps
// the count-in through off, one bar and two bars; R and G switch the tempo and the gap trainer,
// keeping the values the player set in the menu for when it is switched on again.

import type { PracticeSettings } from '../../store/practice_store.ts';
import type { UiTextKey } from '../../texts/ui_texts.ts';
import type { PracticeTool } from './keys.ts';

export function togglePractice(settings: PracticeSettings, tool: PracticeTool): PracticeSettings {
  switch (tool) {
    case 'countIn':
      return { ...settings, countIn: (settings.countIn + 1) % 3 };
    case 'trainer':
      return { ...settings, trainer: { ...settings.trainer, on: !settings.trainer.on } };
    case 'gap':
      return { ...settings, gap: { ...settings.gap, on: !settings.gap.on } };
  }
}

const countInWords: readonly UiTextKey[] = ['countInOff', 'countInOneBar', 'countInTwoBars'];

/** The tool's name and its new state, as text keys: "Count-in, 1 bar", "Gap trainer, off". */
export function practiceWords(settings: PracticeSettings, tool: PracticeTool): [UiTextKey, UiTextKey] {
  switch (tool) {
    case 'countIn':
      return ['countIn', countInWords[settings.countIn] ?? 'countInOff'];
    case 'trainer':
      return ['tempoTrainer', settings.trainer.on ? 'saidOn' : 'saidOff'];
    case 'gap':
      return ['gapTrainer', settings.gap.on ? 'saidOn' : 'saidOff'];
  }
}
