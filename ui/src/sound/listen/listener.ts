// Listen from the player's side: the microphone opened, a calibration first where no round trip
// is known yet, then a take whose onsets, the round trip taken off, go to the report's
// `ListenEvents`. One take at a time; stopping or losing the microphone ends it.

import { calibrate, type CalibrationDeps } from './calibration.ts';
import type { HeardOnset, ListenEvents } from './heard_onset.ts';
import type { RawOnset } from './listen_kernel.ts';
import { openListening, type ListenDeps, type ListenFailure, type ListenSession } from './listening.ts';
import type { RoundTrip } from './round_trip.ts';

/** The microphone's side, and the calibration's: the master its clicks go to, the page's timers. */
export interface ListenerDeps extends ListenDeps, Omit<CalibrationDeps, 'ctx'> {}

export type ListenerState = 'off' | 'opening' | 'calibrating' | 'listening';

export type ListenerStart =
  | { ok: true; roundTrip: RoundTrip; measured: boolean }
  | { ok: false; failure: ListenFailure | 'notHeard' | 'stopped' };

export interface Listener {
  readonly state: ListenerState;
  /**
   * Opens the microphone and starts a take reported to `events`, calibrating first when
   * `known` is null or `recalibrate` is set. `changed` hears every change of state, the
   * microphone's loss included.
   */
  start(
    events: ListenEvents,
    known: RoundTrip | null,
    changed: (state: ListenerState) => void,
    recalibrate?: boolean,
  ): Promise<ListenerStart>;
  /** Ends the take and lets the microphone go. */
  stop(): void;
}

/** Onsets heard, the round trip taken off: comparable with the strikes' scheduled times. */
export function heardOnsets(raw: readonly RawOnset[], roundTripMs: number): HeardOnset[] {
  return raw.map((onset) => ({ time: onset.time - roundTripMs / 1000, strength: onset.strength }));
}

/** Opens the microphone for a listener; tests hand in their own. */
export type OpenListening = typeof openListening;

export function createListener(deps: ListenerDeps, open: OpenListening = openListening): Listener {
  let state: ListenerState = 'off';
  let session: ListenSession | null = null;
  let notify: (state: ListenerState) => void = () => undefined;
  // What the microphone heard during a calibration, collected until its take reads it.
  let collected: RawOnset[] = [];
  let take: { events: ListenEvents; roundTripMs: number } | null = null;
  // Each start and each end moves this on, so a start that was stopped while it awaited knows.
  let run = 0;

  const become = (next: ListenerState): void => {
    state = next;
    notify(next);
  };
  const finish = (at: number): void => {
    run++;
    const ended = take;
    take = null;
    session?.close();
    session = null;
    if (ended) ended.events.takeEnded(at);
    if (state !== 'off') become('off');
  };

  return {
    get state() {
      return state;
    },
    async start(events, known, changed, recalibrate = false) {
      if (state !== 'off') return { ok: false, failure: 'stopped' };
      notify = changed;
      const mine = ++run;
      become('opening');
      collected = [];
      const opened = await open(deps, {
        onsets(raw) {
          if (take) take.events.heard(heardOnsets(raw, take.roundTripMs));
          else if (state === 'calibrating') collected.push(...raw);
        },
        lost: (at) => {
          if (mine === run) finish(at);
        },
      });
      if (!opened.ok) {
        become('off');
        return opened;
      }
      if (mine !== run) {
        opened.session.close();
        return { ok: false, failure: 'stopped' };
      }
      session = opened.session;
      let roundTrip = known;
      const measuring = roundTrip === null || recalibrate;
      if (measuring) {
        become('calibrating');
        roundTrip = await calibrate(deps, {
          take: () => {
            const heard = collected;
            collected = [];
            return heard;
          },
        });
        if (mine !== run) return { ok: false, failure: 'stopped' };
        if (roundTrip === null) {
          finish(deps.ctx.currentTime);
          return { ok: false, failure: 'notHeard' };
        }
      }
      take = { events, roundTripMs: roundTrip!.ms };
      become('listening');
      events.takeStarted(deps.ctx.currentTime);
      return { ok: true, roundTrip: roundTrip!, measured: measuring };
    },
    stop() {
      if (state === 'off') return;
      finish(deps.ctx.currentTime);
    },
  };
}
