// A source played on a stage with no window, by the stage's own rules: the routine player starts
// each part as Open and a routine's Play start a scheme (what the part carries put in use, its
// balls started together, its count-in first, at its tempo percent) and hands over on the lead
// ball's bar lines (its own pattern, the trainer's steps) as the frame loop has it do live. The
// track moves the stage's clock a step at a time, plays the routine's frame at each step and then
// reads every schedule to the step's end, as the engine's scheduler reads them. Nothing is drawn
// or stored.

import { ringLength, strikeNotes, type BeatNotes } from '../sound/index.ts';
import { makeLayout, computeBallRadius, type StageLayout } from '../stage/scene/layout.ts';
import { playRoutine, routineFrame, stopRoutine } from '../stage/session/routine_player.ts';
import type { StagePersistence } from '../stage/scene/services.ts';
import { removeBall, startMoment } from '../stage/scene/sounding.ts';
import { createSessionStage } from '../stage/session/session_stage.ts';
import type { SessionStage } from '../stage/session/session_state.ts';
import type { Checked, ExportSource } from './export_request.ts';
import { trackSounds, type TrackSounds } from './track_port.ts';

/** Seconds of track played and read at a time. */
export const STEP = 0.1;
/** A time computed a rounding away from a frame or a bar line still belongs to it. */
export const ROUNDING = 1e-9;

/** The window a scene without stored tones is measured in: the program's first window. */
const WIDTH = 1280;
const HEIGHT = 800;

export function defaultLayout(): StageLayout {
  return makeLayout(WIDTH, HEIGHT, computeBallRadius(WIDTH, HEIGHT));
}

const nothing = () => undefined;
const noStore: StagePersistence = {
  storeScene: nothing,
  storePaused: nothing,
  storeMaterial: nothing,
  storeVoicing: nothing,
  storeCurrentSet: nothing,
  storeMaterialsOpen: nothing,
  storeShowTempo: nothing,
  storeHaptics: nothing,
  storeMusical: nothing,
  storeMeasure: nothing,
  storeAccent: nothing,
  storeSoundOffset: nothing,
  storePresets: nothing,
};

/** A beat read from the stage, in seconds of the track. */
export interface TrackBeat {
  readonly time: number;
  readonly notes: BeatNotes;
}

export class PlayedTrack {
  /** Track seconds the routine ends at (its last part's closing bar line), once it is known. */
  end: number | null = null;
  private step = 0;

  private constructor(
    private readonly stage: SessionStage,
    private readonly sounds: TrackSounds,
    /** The stage's seconds at the track's frame 0: the first part's count-in or beat 0. */
    private readonly origin: number,
  ) {}

  /** The source started on a stage of its own, or why nothing would sound. */
  static play(source: ExportSource, layout: StageLayout, seed: number): Checked<PlayedTrack> {
    const sounds = trackSounds(source.own ?? []);
    const { practice, ...settings } = source.settings;
    const stage = createSessionStage(
      {
        layout,
        engine: sounds.port,
        persistence: noStore,
        texts: {
          ui: () => '',
          material: () => '',
          voicing: () => '',
          note: () => '',
          setName: () => undefined,
          language: () => 'en',
        },
        chrome: { fadeHint: nothing, refreshSetName: nothing, showPaused: nothing },
        settings,
        newSeed: () => seed,
      },
      practice,
    );
    sounds.port.setAccent(source.settings.accent);
    const origin = startMoment(stage);
    const track = new PlayedTrack(stage, sounds, origin);
    if (!playRoutine(stage, source.routine)) {
      track.close();
      return { ok: false, message: 'the routine has no part to play' };
    }
    if (!stage.scene.some((b) => b.sounding)) {
      track.close();
      return {
        ok: false,
        message:
          source.kind === 'scene'
            ? 'no ball swings in this scene'
            : 'no ball swings in a part of the routine',
      };
    }
    return { ok: true, value: track };
  }

  /** Track seconds played and read so far. */
  get reached(): number {
    return this.step * STEP;
  }

  /** Plays the next step and gives the beats read in it, in the order they were read. */
  next(): TrackBeat[] {
    const { stage, sounds, origin } = this;
    const at = origin + this.step * STEP;
    this.step++;
    sounds.setTime(at);
    if (stage.session.routine) {
      routineFrame(stage, at);
      const endAt = stage.session.ends.routine;
      if (this.end === null && endAt !== null) this.end = endAt - origin;
    }
    const horizon = at + STEP;
    const accent = sounds.accent();
    const read: TrackBeat[] = [];
    for (const [schedule, { tone, closedAt }] of sounds.schedules) {
      const ring = ringLength(schedule.beat_duration);
      const beats = schedule.beats_until(horizon);
      for (let i = 0; i + 1 < beats.length; i += 2) {
        const time = beats[i]!;
        if (time >= closedAt - ROUNDING) continue;
        read.push({ time: time - origin, notes: strikeNotes(tone, beats[i + 1]!, accent, ring) });
      }
    }
    return read;
  }

  /** Lets go of every ball and what the core holds for it. */
  close(): void {
    const { stage } = this;
    stopRoutine(stage);
    for (const ball of [...stage.scene]) removeBall(stage, ball);
  }
}
