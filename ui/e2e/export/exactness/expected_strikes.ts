// The strikes a scene must put in its file, from the core's schedules alone: each swinging
// ball's schedule with its subdivision and accents, beat 0 at its stored offset after frame 0,
// its tone from its fixed note and voicing. Deliberately not the stage's or the export's own
// path: a fault there must not be copied into what the file is judged against.

import { WasmSchedule } from '../../../src/core/index.ts';
import type { ExportScene } from '../../../src/export/export_request.ts';
import { ringLength, toneToFrequency, voicingIntervals, type SoundTone } from '../../../src/sound/index.ts';

export interface ExpectedStrike {
  /** Index of the ball's entry in the scene. */
  readonly ball: number;
  /** Seconds from frame 0. */
  readonly time: number;
  /** As the core hands it out (strike_marks). */
  readonly mark: number;
  readonly tone: SoundTone;
  /** Seconds the strike may ring. */
  readonly ring: number;
}

/** Beats per bar of a ball without its own accents, as the stage reckons it. */
function barOf(scene: ExportScene): number {
  if (!scene.settings.musical) return 4;
  return Math.min(12, Math.max(1, Math.round(scene.settings.measure)));
}

/** A swinging ball's schedule and tone, its beat 0 at `zero` (plus its stored offset); null for
 *  a resting ball. Balls need a fixed `note` (a tone from a thread length would depend on the
 *  window). */
export function swingingBall(
  scene: ExportScene,
  ball: number,
  zero: number,
): { schedule: WasmSchedule; tone: SoundTone } | null {
  const entry = scene.entries[ball]!;
  if (entry.playing !== true || entry.bpm === undefined) return null;
  if (entry.note === undefined) throw new Error(`ball ${ball} has no fixed note`);
  const beat = 60 / entry.bpm;
  const schedule = new WasmSchedule(entry.bpm, zero + (entry.offset ?? 0) * beat, barOf(scene));
  schedule.set_rhythm(entry.subdivision ?? 1, entry.accents ?? null);
  const tone: SoundTone = {
    material: entry.material,
    fundamental: toneToFrequency(entry.note),
    intervals: voicingIntervals(entry.voicing ?? 0),
  };
  return { schedule, tone };
}

/** Every strike before `seconds`, ball after ball. */
export function expectedStrikes(scene: ExportScene, seconds: number): ExpectedStrike[] {
  const strikes: ExpectedStrike[] = [];
  scene.entries.forEach((_, ball) => {
    const swinging = swingingBall(scene, ball, 0);
    if (!swinging) return;
    const { schedule, tone } = swinging;
    const ring = ringLength(schedule.beat_duration);
    const out = schedule.beats_until(seconds);
    schedule.free();
    for (let i = 0; i + 1 < out.length; i += 2)
      strikes.push({ ball, time: out[i]!, mark: out[i + 1]!, tone, ring });
  });
  return strikes;
}
