// How a browser test tells the test command (scripts/test.sh) about a run that was not a plain
// pass, in words it greps from the suite's output:
//   a test that could not run for a reason outside the product skips with "skipped: <reason>";
//   a timing test taken a second time says "retake: <test>: <figures of the first take>".
// Any other skip is a check that did not run, and under CI it fails the run.

import os from 'node:os';
import assert from 'node:assert/strict';
import type { TestContext } from 'node:test';

/** Skips the test for a reason that lies outside the product (no display, no bus). */
export function skipOutside(t: TestContext, reason: string): void {
  t.skip(`skipped: ${reason}`);
}

/** Above this many runnable tasks per core, the machine may starve a live page's audio. */
const LOADED_PER_CORE = 1;

/** The one-minute load average per core. */
export function loadPerCore(): number {
  return os.loadavg()[0]! / os.cpus().length;
}

/**
 * What one take's live-timing checks found. A check that load cannot change (a read-out, a
 * stored value, an end state) is asserted at once and ends the test whatever the load; a timing
 * check is kept here, to be judged with what the machine did meanwhile.
 */
export class Timing {
  readonly missed: string[] = [];
  /** The machine's own evidence of starving the page during the take (late beats, a stalled
   *  audio clock), besides the load average. */
  readonly starved: string[] = [];
  beatZeroMissed = false;

  /** Runs one timing check; `beatZero`: it judges a fresh start's first beat, which no retake
   *  may excuse. */
  check(run: () => void, beatZero = false): void {
    try {
      run();
    } catch (error) {
      if (!(error instanceof assert.AssertionError)) throw error;
      // One line, so the report of a retake stays one line.
      this.missed.push(error.message.replace(/\s*\n\s*/g, ' '));
      if (beatZero) this.beatZeroMissed = true;
    }
  }

  /** Notes that the machine starved the page (`why` says how), whatever the checks found. */
  starvedBy(why: string): void {
    this.starved.push(why);
  }
}

/**
 * Runs `take`, and once more when its timing checks missed on a starved or loaded machine: one
 * retake at most, reported with the first take's figures, and none when beat 0 missed (a late or
 * lost beat 0 is the very fault these tests guard, and a retake would hide it half the time).
 * What the second take misses fails the test.
 */
export async function takenOnceMore(t: TestContext, take: (timing: Timing) => Promise<void>): Promise<void> {
  for (let n = 1; ; n++) {
    const timing = new Timing();
    const loadBefore = loadPerCore();
    await take(timing);
    if (timing.missed.length === 0) return;
    const load = Math.max(loadBefore, loadPerCore());
    const machine = [...timing.starved];
    if (load > LOADED_PER_CORE) machine.push(`load ${load.toFixed(1)} per core`);
    const figures = `${timing.missed.join('; ')} (${machine.join(', ') || 'an idle machine'})`;
    if (n === 1 && !timing.beatZeroMissed && machine.length > 0) {
      t.diagnostic(`retake: ${t.name}: ${figures}`);
      continue;
    }
    assert.fail(n === 1 ? figures : `on the retake too: ${figures}`);
  }
}
