import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { createRenderAhead, observeClock, renderAhead, startLead } from '../../src/sound/render_ahead.ts';

/** Reads, every `readMs`, a context clock that renders in bursts of `burstMs`; gives the lead. */
function leadFor(burstMs: number, readMs = 25, reads = 120): number {
  let state = createRenderAhead();
  for (let i = 0; i < reads; i++) {
    const ms = 1_000 + i * readMs + (i % 3); // a little timer jitter
    const rendered = Math.floor((ms - 1_000) / burstMs + 1) * burstMs; // a burst is rendered at its start
    state = observeClock(state, rendered / 1000, ms);
  }
  return startLead(state, 0.06, 0.05);
}

describe('the start lead', () => {
  const cases: [string, number, number, number][] = [
    ['WebKitGTK: one 128-frame quantum at a time', 128 / 44.1, 0.06, 0.06],
    ['Chromium: 10 ms bursts', 10, 0.06, 0.06],
    ['a 20 ms device buffer', 20, 0.06, 0.08],
    ['a 4096-frame buffer renders 93 ms at once', 4096 / 44.1, 0.1, 0.15],
    ['a 200 ms buffer', 200, 0.2, 0.26],
  ];
  for (const [name, burstMs, low, high] of cases) {
    test(`${name}: ${low}..${high} s`, () => {
      const lead = leadFor(burstMs);
      assert.ok(lead >= low && lead <= high, String(lead));
    });
  }

  test('is the usual lead before any reading, and readings that say nothing are ignored', () => {
    let state = createRenderAhead();
    assert.equal(startLead(state, 0.06, 0.05), 0.06);
    // A suspended context, a clock that is not a number, a jump, a long gap between readings.
    state = observeClock(state, 1, 1_000);
    state = observeClock(state, 1, 1_025);
    state = observeClock(state, Number.NaN, 1_050);
    state = observeClock(state, 5, 1_075);
    state = observeClock(state, 9, 2_000);
    assert.equal(renderAhead(state), 0);
  });

  test('forgets a leap after about two seconds of steady readings', () => {
    let state = createRenderAhead();
    state = observeClock(state, 1, 1_000);
    state = observeClock(state, 1.3, 1_025);
    assert.ok(renderAhead(state) > 0.2);
    for (let i = 2; i < 90; i++) state = observeClock(state, 1.3 + (i - 1) * 0.025, 1_000 + i * 25);
    assert.ok(renderAhead(state) < 0.001, String(renderAhead(state)));
  });
});
