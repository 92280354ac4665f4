// The dock's Listen button and the microphone's indicator. Pressed, it opens the microphone,
// calibrates and starts a take for the report; pressed again, or when the microphone goes away,
// it ends the take. The indicator shows whenever the microphone is open, and a screen reader
// hears it open and close. WebKitGTK's capture came back tens of milliseconds later or earlier
// from one opening of the microphone to the next, so a round trip measured at an earlier opening
// is never trusted: each opening measures its own, and the last is stored for the record.

import type { ListenEvents } from '../../sound/listen/heard_onset.ts';
import type { Listener, ListenerStart, ListenerState } from '../../sound/listen/listener.ts';
import type { RoundTrip } from '../../sound/listen/round_trip.ts';
import type { StageTexts } from '../scene/services.ts';

/** Where the last measured round trip is kept. */
export interface RoundTripStore {
  store(roundTrip: RoundTrip): void;
}

export interface ListenControlDeps {
  listener: Listener;
  /** Where the take's onsets go: the timing report. */
  events: ListenEvents;
  roundTrip: RoundTripStore;
  texts: StageTexts;
  say(text: string): void;
  /** Keeps the sound output from resting while the microphone is heard through it. */
  keepAwake(): void;
  timers: { setInterval(run: () => void, ms: number): unknown; clearInterval(id: unknown): void };
}

export interface ListenControl {
  /** Turns Listen on or off. */
  toggle(): Promise<ListenerStart | null>;
  refreshTexts(): void;
  readonly state: ListenerState;
}

/** Often enough that the output, which rests after thirty seconds of nothing, never does. */
const KEEP_AWAKE_MS = 5000;

const FAILURE_TEXT = {
  denied: 'saidMicDenied',
  unavailable: 'saidMicUnavailable',
  failed: 'saidMicFailed',
  noWorklet: 'saidMicFailed',
  notHeard: 'saidNotHeard',
} as const;

export function wireListenControl(
  button: HTMLElement,
  indicator: HTMLElement,
  deps: ListenControlDeps,
): ListenControl {
  const { listener, texts } = deps;
  let awake: unknown = null;

  const show = (state: ListenerState): void => {
    const open = state === 'calibrating' || state === 'listening';
    button.classList.toggle('active', state !== 'off');
    button.setAttribute('aria-pressed', String(state !== 'off'));
    indicator.hidden = !open;
    indicator.textContent = texts.ui(state === 'calibrating' ? 'micCalibrating' : 'micOn');
    if (open && awake === null) awake = deps.timers.setInterval(deps.keepAwake, KEEP_AWAKE_MS);
    if (!open && awake !== null) {
      deps.timers.clearInterval(awake);
      awake = null;
    }
  };
  let shown: ListenerState = 'off';
  const changed = (state: ListenerState): void => {
    const was = shown;
    shown = state;
    show(state);
    if (state === 'calibrating') deps.say(texts.ui('saidCalibrating'));
    if (state === 'listening') deps.say(texts.ui('saidListening'));
    if (state === 'off' && (was === 'calibrating' || was === 'listening')) deps.say(texts.ui('saidMicOff'));
  };

  const control: ListenControl = {
    get state() {
      return listener.state;
    },
    async toggle() {
      if (listener.state !== 'off') {
        listener.stop();
        return null;
      }
      deps.keepAwake();
      const started = await listener.start(deps.events, null, changed);
      if (started.ok && started.measured) {
        const trip = started.roundTrip;
        deps.roundTrip.store(trip);
        deps.say(`${texts.ui('saidRoundTrip')} ${trip.ms} ${texts.ui('saidSpread')} ${trip.spreadMs}`);
      }
      if (!started.ok && started.failure !== 'stopped') deps.say(texts.ui(FAILURE_TEXT[started.failure]));
      return started;
    },
    refreshTexts() {
      button.textContent = texts.ui('listen');
      button.setAttribute('aria-label', texts.ui('listenLabel'));
      show(listener.state);
    },
  };
  button.addEventListener('click', () => void control.toggle());
  control.refreshTexts();
  return control;
}
