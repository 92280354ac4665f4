// The strikes a scene must put in its file, worked out by hand from the scene alone: each swinging
// ball's beats at whole beats from its stored offset, its subdivisions evenly between them, each
// strike's level, accent and ring by the instrument's rules written out here. Deliberately not
// the core's schedule, the stage's or the export's path, nor the sound code's own notes and
// rings: a fault in any of them must not be copied into what the file is judged against. Only
// the instrument itself (a note's pitch, a voicing's intervals) is taken from the product.

import { WasmSchedule } from '../../../src/core/index.ts';
import type { ExportScene } from '../../../src/export/export_request.ts';
import {
  toneToFrequency,
  voicingIntervals,
  type BeatNotes,
  type SoundTone,
} from '../../../src/sound/index.ts';

/** The marks the core hands out beside a strike, as its file format has them. */
const MARK = { strong: 1, medium: 0.5, normal: 0, subdivision: -1 } as const;
/** Stored beat levels: silent, normal, medium, strong. */
const LEVEL_MARK = [null, MARK.normal, MARK.medium, MARK.strong] as const;
/** A medium beat is a strong one at four fifths of its level. */
const MEDIUM_SHARE = 0.8;
/** A subdivision is its beat's root alone, at a quarter of a plain beat's level. */
const SUBDIVISION_SHARE = 0.25;
/** A strike rings 2.2 of its ball's beats, never under a quarter second nor over seven. */
const RING_BEATS = 2.2;
const RING_SECONDS = [0.25, 7] as const;

export interface ExpectedStrike {
  /** Index of the ball's entry in the scene. */
  readonly ball: number;
  /** Seconds from frame 0. */
  readonly time: number;
  /** As the core hands it out: 1 strong, 0.5 medium, 0 normal, -1 a subdivision. */
  readonly mark: number;
  /** What is struck, worked out by hand. */
  readonly notes: BeatNotes;
}

/** Beats per bar of a ball without its own accents, as the stage reckons it. */
function barOf(scene: ExportScene): number {
  if (!scene.settings.musical) return 4;
  return Math.min(12, Math.max(1, Math.round(scene.settings.measure)));
}

/** A ball's tone from its fixed note and voicing (a tone from a thread length would depend on
 *  the window). */
function toneOf(scene: ExportScene, ball: number): SoundTone {
  const entry = scene.entries[ball]!;
  if (entry.note === undefined) throw new Error(`ball ${ball} has no fixed note`);
  return {
    material: entry.material,
    fundamental: toneToFrequency(entry.note),
    intervals: voicingIntervals(entry.voicing ?? 0),
  };
}

/** A swinging ball's core schedule and tone, its beat 0 at `zero` (plus its stored offset), for
 *  playing it live; null for a resting ball. */
export function swingingBall(
  scene: ExportScene,
  ball: number,
  zero: number,
): { schedule: WasmSchedule; tone: SoundTone } | null {
  const entry = scene.entries[ball]!;
  if (entry.playing !== true || entry.bpm === undefined) return null;
  const beat = 60 / entry.bpm;
  const schedule = new WasmSchedule(entry.bpm, zero + (entry.offset ?? 0) * beat, barOf(scene));
  schedule.set_rhythm(entry.subdivision ?? 1, entry.accents ?? null);
  return { schedule, tone: toneOf(scene, ball) };
}

/** The notes of one strike: the chord at 1/sqrt(n) a note; a strong beat struck hard and, under
 *  the "ring" accent, an octave up; a medium one struck hard at four fifths; a subdivision the
 *  root alone at a quarter; with the "off" accent every beat plain. */
function notesOf(tone: SoundTone, mark: number, scene: ExportScene, ring: number): BeatNotes {
  const { accent } = scene.settings;
  const chord = tone.intervals.length > 0 ? tone.intervals : [0];
  const plain = 1 / Math.sqrt(chord.length);
  const at = (octave: number) => chord.map((i) => tone.fundamental * 2 ** ((i + octave) / 12));
  const notes = (frequencies: number[], strong: boolean, gain: number): BeatNotes => ({
    material: tone.material,
    frequencies,
    strong,
    ringLength: ring,
    gain,
  });
  if (mark === MARK.subdivision) return notes([tone.fundamental], false, SUBDIVISION_SHARE);
  if (accent === 'off' || mark === MARK.normal) return notes(at(0), false, plain);
  if (mark === MARK.medium) return notes(at(0), true, plain * MEDIUM_SHARE);
  return notes(at(accent === 'ring' ? 12 : 0), true, plain);
}

/** Every strike before `seconds`, ball after ball, each ball's in time order. */
export function expectedStrikes(scene: ExportScene, seconds: number): ExpectedStrike[] {
  const strikes: ExpectedStrike[] = [];
  scene.entries.forEach((entry, ball) => {
    if (entry.playing !== true || entry.bpm === undefined) return;
    const tone = toneOf(scene, ball);
    const beat = 60 / entry.bpm;
    const ring = Math.min(RING_SECONDS[1], Math.max(RING_SECONDS[0], RING_BEATS * beat));
    const levels = entry.accents ?? [3, ...new Array<number>(barOf(scene) - 1).fill(1)];
    const parts = entry.subdivision ?? 1;
    for (let i = 0; ; i++) {
      const time = ((entry.offset ?? 0) + i) * beat;
      if (time >= seconds) break;
      const mark = LEVEL_MARK[levels[i % levels.length]!];
      if (mark === null || mark === undefined) continue;
      strikes.push({ ball, time, mark, notes: notesOf(tone, mark, scene, ring) });
      for (let j = 1; j < parts; j++) {
        const sub = time + (j / parts) * beat;
        if (sub < seconds)
          strikes.push({ ball, time: sub, mark: MARK.subdivision, notes: notesOf(tone, -1, scene, ring) });
      }
    }
  });
  return strikes;
}
