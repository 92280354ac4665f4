// The stage's sound port while an export plays it: nothing is struck, every schedule the stage
// registers is kept with its tone and the moment a hand-over closed it, and the track reads the
// beats from them. Its clock is the track's own, moved on by the track a step at a time.

import type { AccentStyle, SoundTone } from '../sound/sound_types.ts';
import type { BallSchedule, SoundPort } from '../stage/scene/services.ts';
import { START_LEAD } from '../stage/scene/sounding.ts';
import { MAX_OWN_SOUNDS } from '../sound/own/own_sound_problem.ts';
import type { OwnSound } from '../sound/own/own_sounds.ts';
import { OWN_FIRST } from '../sound/own/own_voice.ts';

export interface Registered {
  readonly tone: SoundTone;
  /** Beats on or after it are not struck (a routine's part handed over on that bar line). */
  closedAt: number;
}

export interface TrackSounds {
  readonly port: SoundPort;
  /** Every schedule registered and not unregistered, in the order the stage registered them. */
  readonly schedules: ReadonlyMap<BallSchedule, Registered>;
  /** The accent style the stage last set. */
  accent(): AccentStyle;
  /** Moves the port's clock. */
  setTime(seconds: number): void;
}

/** `own`: the player's own sounds by slot, each playing as the engine would play it. */
export function trackSounds(own: readonly (OwnSound | null)[] = []): TrackSounds {
  const schedules = new Map<BallSchedule, Registered>();
  let accent: AccentStyle = 'soft';
  let time = 0;
  const nothing = () => undefined;
  return {
    schedules,
    accent: () => accent,
    setTime: (seconds) => void (time = seconds),
    port: {
      now: () => time,
      // The stage's own lead, so that where beat 0 lies is known exactly.
      startLead: () => START_LEAD,
      register: (schedule, tone) =>
        void schedules.set(schedule, { tone, closedAt: Number.POSITIVE_INFINITY }),
      unregister: (schedule) => void schedules.delete(schedule),
      closeAt: (schedule, at) => {
        const kept = schedules.get(schedule);
        if (kept) kept.closedAt = Math.min(kept.closedAt, at);
      },
      // Beats are read no further ahead than the step being played: none is out to call off.
      cancel: nothing,
      setPaused: nothing,
      setMuted: nothing,
      setAccent: (style) => void (accent = style),
      resume: nothing,
      ownMaterial: (id) => {
        const slot = own.findIndex((sound) => sound?.id === id);
        return slot >= 0 && slot < MAX_OWN_SOUNDS ? OWN_FIRST + slot : null;
      },
    },
  };
}
