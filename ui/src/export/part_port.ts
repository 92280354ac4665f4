// The stage's sound port while an export loads one part: nothing is struck, every schedule the
// stage registers is kept with its tone, and the track reads the beats from them. The stage
// lives on its own clock, which reads 0 while it loads, so every ball's beat 0 lies the stage's
// own start lead after 0; the track moves those times to where the part lies.

import type { AccentStyle, SoundTone } from '../sound/sound_types.ts';
import type { BallSchedule, SoundPort } from '../stage/scene/services.ts';
import { START_LEAD } from '../stage/scene/sounding.ts';

export interface PartSounds {
  readonly port: SoundPort;
  /** Every schedule registered and not unregistered, in the order the stage registered them. */
  readonly schedules: ReadonlyMap<BallSchedule, SoundTone>;
  /** The accent style the stage last set. */
  accent(): AccentStyle;
}

export function partSounds(): PartSounds {
  const schedules = new Map<BallSchedule, SoundTone>();
  let accent: AccentStyle = 'soft';
  const nothing = () => undefined;
  return {
    schedules,
    accent: () => accent,
    port: {
      now: () => 0,
      // The stage's own lead, so that where beat 0 lies is known exactly.
      startLead: () => START_LEAD,
      register: (schedule, tone) => void schedules.set(schedule, tone),
      unregister: (schedule) => void schedules.delete(schedule),
      // Nothing has been handed out while the part loads.
      cancel: nothing,
      setPaused: nothing,
      setMuted: nothing,
      setAccent: (style) => void (accent = style),
      resume: nothing,
    },
  };
}
