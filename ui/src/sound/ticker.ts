// What drives the scheduler: a steady timer on the page's thread. Handed to the engine, so a
// test can step the scheduler by hand and an engine that is done can stop its timer.

/** Calls `step` steadily once started, until stopped. */
export interface Ticker {
  start(step: () => void): void;
  stop(): void;
}

/** The page's interval timer: `step` every `ms` milliseconds. */
export function intervalTicker(ms: number): Ticker {
  let id: ReturnType<typeof setInterval> | undefined;
  return {
    start(step) {
      if (id === undefined) id = setInterval(step, ms);
    },
    stop() {
      if (id !== undefined) clearInterval(id);
      id = undefined;
    },
  };
}

/** A ticker stepped by hand: `fire` runs one scheduler step (tests, benchmarks). */
export interface HandTicker extends Ticker {
  fire(): void;
  readonly running: boolean;
}

export function handTicker(): HandTicker {
  let current: (() => void) | undefined;
  return {
    start(step) {
      current = step;
    },
    stop() {
      current = undefined;
    },
    fire() {
      current?.();
    },
    get running() {
      return current !== undefined;
    },
  };
}
