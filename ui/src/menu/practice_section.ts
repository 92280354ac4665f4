// The Settings tab's Practice section: count-in, tempo trainer, gap trainer and session length.
// Every change reads the whole section, hands it to the stage (which checks, holds and stores
// it) and shows the options of each trainer that is on. A field holding no number keeps the
// value the stage has.

import type { PracticeSettings } from '../store/practice_store.ts';
import { byId, type MenuSheet } from './menu_state.ts';

const fieldIds = [
  'count-in-select',
  'trainer-on',
  'trainer-step',
  'trainer-every',
  'trainer-unit',
  'trainer-target',
  'gap-on',
  'gap-play',
  'gap-mute',
  'gap-random',
  'timer-minutes',
] as const;

function showOptions(sheet: MenuSheet, p: PracticeSettings): void {
  const trainer = byId(sheet, 'trainer-options');
  if (trainer) trainer.hidden = !p.trainer.on;
  const gap = byId(sheet, 'gap-options');
  if (gap) gap.hidden = !p.gap.on;
}

export function syncPracticeSection(sheet: MenuSheet): void {
  const p = sheet.controls.getPractice();
  const set = (id: string, value: string | boolean) => {
    const el = byId<HTMLInputElement>(sheet, id);
    if (!el) return;
    if (typeof value === 'boolean') el.checked = value;
    else el.value = value;
  };
  set('count-in-select', String(p.countIn));
  set('trainer-on', p.trainer.on);
  set('trainer-step', String(p.trainer.step));
  set('trainer-every', String(p.trainer.every));
  set('trainer-unit', p.trainer.unit);
  set('trainer-target', String(p.trainer.target));
  set('gap-on', p.gap.on);
  set('gap-play', String(p.gap.play));
  set('gap-mute', String(p.gap.mute));
  set('gap-random', String(p.gap.random));
  set('timer-minutes', String(p.timer.minutes));
  showOptions(sheet, p);
}

/** The section as it reads now, over the stage's settings for any field that holds no number. */
export function readPracticeSection(sheet: MenuSheet, held: PracticeSettings): PracticeSettings {
  const el = (id: string) => byId<HTMLInputElement>(sheet, id);
  const num = (id: string, fallback: number) => {
    const field = el(id);
    if (!field || field.value.trim() === '' || field.validity?.badInput) return fallback;
    const v = Number(field.value);
    return Number.isFinite(v) ? v : fallback;
  };
  const on = (id: string, fallback: boolean) => el(id)?.checked ?? fallback;
  const unit = el('trainer-unit')?.value;
  return {
    countIn: num('count-in-select', held.countIn),
    trainer: {
      on: on('trainer-on', held.trainer.on),
      step: num('trainer-step', held.trainer.step),
      every: num('trainer-every', held.trainer.every),
      unit: unit === 'seconds' || unit === 'bars' ? unit : held.trainer.unit,
      target: num('trainer-target', held.trainer.target),
    },
    gap: {
      on: on('gap-on', held.gap.on),
      play: num('gap-play', held.gap.play),
      mute: num('gap-mute', held.gap.mute),
      random: num('gap-random', held.gap.random),
    },
    timer: { minutes: num('timer-minutes', held.timer.minutes) },
  };
}

export function wirePracticeSection(sheet: MenuSheet): void {
  for (const id of fieldIds) {
    byId(sheet, id)?.addEventListener('change', () => {
      const next = readPracticeSection(sheet, sheet.controls.getPractice());
      sheet.controls.onPracticeChange(next);
      showOptions(sheet, sheet.controls.getPractice());
    });
  }
}
