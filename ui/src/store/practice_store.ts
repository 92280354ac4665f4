// The practice settings under "metronome.practice.v1": count-in, tempo trainer, gap trainer and
// session timer, as one JSON object. A part that is missing means off; a value out of range is
// clamped; a value that cannot be read turns its part off. Nothing stored can stop the page. Saved
// schemes and scheme files carry the same object, read with the same reader.

import { clamp, clampIndex } from '../shared/numbers.ts';
import { TEMPO_MAX, TEMPO_MIN } from '../shared/ranges.ts';
import { storeKeys } from './store_keys.ts';
import {
  isFiniteNumber,
  isRecord,
  type MaybeStorage,
  parseJson,
  readText,
  writeJson,
} from './storage_access.ts';

export type TrainerUnit = 'bars' | 'seconds';

/** Fields in their stored order. */
export interface PracticeSettings {
  /** Bars of count-in, 0..2. */
  countIn: number;
  trainer: { on: boolean; step: number; every: number; unit: TrainerUnit; target: number };
  gap: { on: boolean; play: number; mute: number; random: number };
  /** Session length in minutes, 1..180; 0 for none. */
  timer: { minutes: number };
}

export const PRACTICE_LIMITS = {
  countIn: [0, 2],
  step: [-20, 20],
  everyBars: [1, 64],
  everySeconds: [1, 600],
  target: [TEMPO_MIN, TEMPO_MAX],
  play: [1, 16],
  mute: [0, 16],
  random: [0, 90],
  minutes: [0, 180],
} as const;

/** Everything off, with the values a part shows when it is first switched on. */
export function practiceOff(): PracticeSettings {
  return {
    countIn: 0,
    trainer: { on: false, step: 5, every: 4, unit: 'bars', target: 120 },
    gap: { on: false, play: 1, mute: 1, random: 0 },
    timer: { minutes: 0 },
  };
}

const whole = (value: unknown, [lower, upper]: readonly [number, number], fallback: number) =>
  clampIndex(value, lower, upper, fallback);

function readTrainer(value: unknown): PracticeSettings['trainer'] {
  const off = practiceOff().trainer;
  if (!isRecord(value)) return off;
  const { on, step, every, unit, target } = value;
  const u: TrainerUnit = unit === 'seconds' ? 'seconds' : 'bars';
  // A step or target that is no number gives a trainer that cannot know what to do: off.
  const usable = isFiniteNumber(step) && isFiniteNumber(target);
  return {
    on: on === true && usable,
    step: isFiniteNumber(step) ? clamp(step, ...PRACTICE_LIMITS.step) : off.step,
    every: whole(every, u === 'bars' ? PRACTICE_LIMITS.everyBars : PRACTICE_LIMITS.everySeconds, off.every),
    unit: u,
    target: isFiniteNumber(target) ? clamp(target, ...PRACTICE_LIMITS.target) : off.target,
  };
}

function readGap(value: unknown): PracticeSettings['gap'] {
  const off = practiceOff().gap;
  if (!isRecord(value)) return off;
  const { on, play, mute, random } = value;
  return {
    on: on === true,
    play: whole(play, PRACTICE_LIMITS.play, off.play),
    mute: whole(mute, PRACTICE_LIMITS.mute, off.mute),
    random: isFiniteNumber(random) ? clamp(random, ...PRACTICE_LIMITS.random) : off.random,
  };
}

/** The checked settings of any value; anything that is not an object is all off. */
export function practiceFromJson(value: unknown): PracticeSettings {
  if (!isRecord(value)) return practiceOff();
  return {
    countIn: whole(value.countIn, PRACTICE_LIMITS.countIn, 0),
    trainer: readTrainer(value.trainer),
    gap: readGap(value.gap),
    timer: { minutes: isRecord(value.timer) ? whole(value.timer.minutes, PRACTICE_LIMITS.minutes, 0) : 0 },
  };
}

/** The settings as they are stored: checked again, so only what a read accepts is written. */
export function practiceToJson(settings: PracticeSettings): PracticeSettings {
  return practiceFromJson(settings);
}

export function loadPractice(storage: MaybeStorage): PracticeSettings {
  const text = readText(storage, storeKeys.practice);
  const parsed = text ? parseJson(text) : null;
  return practiceFromJson(parsed?.value);
}

export function storePractice(storage: MaybeStorage, settings: PracticeSettings): void {
  writeJson(storage, storeKeys.practice, practiceToJson(settings));
}
