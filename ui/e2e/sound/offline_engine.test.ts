// The engine's scheduling, exactly: an OfflineAudioContext stepped by hand at every scheduler
// step and action (see pages/offline_engine_page.ts). No retries: nothing here depends on the
// machine's load, so every figure is asserted to the sample.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { fileURLToPath } from 'node:url';
import type { Page } from 'playwright-core';
import { openTestPage, type TestPage } from '../harness/index.ts';
import type { HeardBeat, Op, Plan, Run } from './pages/offline_engine_page.ts';

const ENTRY = fileURLToPath(new URL('./pages/offline_engine_page.ts', import.meta.url));
const ORGAN = { material: 5, fundamental: 130.81, intervals: [] };
const REED_FIFTH = { material: 6, fundamental: 98, intervals: [0, 7] };
const MARIMBA = { material: 8, fundamental: 130.81, intervals: [] };

/** On its sample: the onset is the first frame at or after the beat's instant. */
const onSample = (b: HeardBeat) => b.onset !== null && b.onset >= -1e-6 && b.onset < 1;

const near = (actual: number, expected: number, tolerance: number, what: string) =>
  assert.ok(
    Math.abs(actual - expected) <= tolerance,
    `${what}: ${actual} is not ${expected} (±${tolerance})`,
  );

/** Beat k of a pendulum started at `start`, `beat` s apart, lies at start + k × beat. */
function assertGrid(beats: HeardBeat[], start: number, beat: number, what: string): void {
  beats.forEach((b, k) => near(b.time, start + k * beat, 1e-9, `${what}: beat ${k}`));
}

/** Taken by the first scheduler step whose horizon (now + 0.1 s) passed it, once registered;
 *  registering is itself such a step, so a beat due within 0.1 s is taken right then. */
function assertTakenInTime(r: Run, b: HeardBeat, registered: number): void {
  const due = Math.max(registered, b.time - 0.1);
  const first = due <= registered + 1e-9 ? registered : r.ticks.find((t) => t >= due - 1e-9);
  near(b.handedAt, first!, 1e-9, `beat ${b.id}/${b.index} at ${b.time}: taken at`);
}

describe('the sound engine on a stepped offline context', () => {
  let opened: TestPage;
  let page: Page;
  before(async () => {
    opened = await openTestPage('offline', ENTRY, '__offline');
    page = opened.page;
  });
  after(() => opened.close());

  const run = (plan: Plan): Promise<Run> => page.evaluate((p) => (window as any).__offline.run(p), plan);

  for (const rendered of [false, true]) {
    test(`beats are handed out once, within the look-ahead, and sound on their samples (${rendered ? 'struck from renderings' : 'built live'})`, async () => {
      const r = await run({
        seconds: 2.6,
        rendered,
        ops: [
          [0.1, { op: 'play', tempo: 240, tone: ORGAN }],
          [0.31, { op: 'play', tempo: 100, tone: REED_FIFTH, beatsPerBar: 3 }],
        ],
      });
      const [a, b] = [0, 1].map((id) => r.beats.filter((x) => x.id === id));
      assertGrid(a!, r.times[0]! + 0.06, 0.25, '240 bpm');
      assertGrid(b!, r.times[1]! + 0.06, 0.6, '100 bpm');
      assert.ok(a!.length >= 7 && b!.length >= 3);
      for (const x of r.beats) {
        assert.ok(onSample(x), `beat ${x.id}/${x.index} at ${x.time}: onset ${x.onset}`);
        assertTakenInTime(r, x, r.times[x.id]!);
        assert.ok(x.peak > 0.05, `beat ${x.id}/${x.index} is too quiet (${x.peak})`);
      }
      assert.deepEqual(a!.map((x) => x.accent).slice(0, 5), [true, false, false, false, true]);
      assert.deepEqual(b!.map((x) => x.accent).slice(0, 4), [true, false, false, true]);
      assert.deepEqual(r.extraOnsets, []);
      assert.equal(r.renderingsReady, rendered);
    });
  }

  // The sampled voices hold their peak flat for a quarter of the ring, so levels compare exactly
  // there; the partials fall towards a fixed floor, which compresses ratios measured later on.
  test('the first beat of a bar is louder with "soft", an octave up with "ring", like the others with "off"', async () => {
    const C3 = 130.81;
    const runs: Record<string, Run> = {};
    for (const [style, tone] of [
      ['soft', MARIMBA],
      ['off', MARIMBA],
      ['ring', ORGAN],
      ['soft', ORGAN],
    ] as const) {
      runs[`${style} ${tone.material}`] = await run({
        seconds: 1.4,
        frequencies: [C3, 2 * C3, 3 * C3],
        ops: [
          [0.05, { op: 'accent', style }],
          [0.1, { op: 'play', tempo: 120, tone, beatsPerBar: 2 }],
        ],
      });
    }
    const tones = (name: string, beat: number) => runs[name]!.beats[beat]!.tones;
    near(tones('soft 8', 0)[0]! / tones('soft 8', 1)[0]!, 0.95 / 0.6, 0.02, 'soft: the accented strike');
    near(tones('off 8', 0)[0]! / tones('off 8', 1)[0]!, 1, 0.02, 'off');
    const [up, down] = [tones('ring 5', 0), tones('ring 5', 1)];
    assert.ok(
      up[0]! < 0.02 * down[0]!,
      `ring: the accented beat still sounds the written note (${up[0]} vs ${down[0]})`,
    );
    assert.ok(up[2]! < 0.02 * down[2]!, 'ring: the accented beat still has the third partial');
    near(up[1]! / tones('soft 5', 0)[0]!, 1, 0.02, 'ring: the octave sounds as strong as an accented note');
    assert.equal(tones('ring 5', 2)[1]! > 0.5 * up[1]!, true, 'ring: the next bar is lifted again');
    // The recording's own attack has no step to time; the partials' burst has.
    for (const b of [...runs['ring 5']!.beats, ...runs['soft 5']!.beats])
      assert.ok(onSample(b), `onset ${b.onset}`);
  });

  test('each note of a triad sounds at 1/sqrt(3) of a single note', async () => {
    const C3 = 130.81;
    const major = [C3, C3 * 2 ** (4 / 12), C3 * 2 ** (7 / 12)];
    const runs: Run[] = [];
    for (const intervals of [[], [0, 4, 7]])
      runs.push(
        await run({
          seconds: 0.9,
          frequencies: major,
          // Weak beats only: an accented triad reaches the limiter's ceiling, which would
          // measure the limiter rather than the chord gain.
          ops: [
            [0.05, { op: 'accent', style: 'off' }],
            [0.1, { op: 'play', tempo: 120, tone: { ...MARIMBA, intervals } }],
          ],
        }),
      );
    for (const beat of [0, 1]) {
      const alone = runs[0]!.beats[beat]!.tones;
      const chord = runs[1]!.beats[beat]!.tones;
      near(chord[0]! / alone[0]!, 1 / Math.sqrt(3), 0.01, `beat ${beat}: the root of the triad`);
      assert.ok(alone[1]! < 0.01 * alone[0]!, 'the single note plays no third');
      assert.ok(chord[1]! > 0.3 * chord[0]!, 'the triad plays its third');
    }
  });

  test('muted, beats are still taken and play silently; unmuted, the next beat is on time and alone', async () => {
    const r = await run({
      seconds: 2.6,
      ops: [
        [0.1, { op: 'play', tempo: 240, tone: ORGAN }],
        [0.8, { op: 'mute', flag: true }],
        [1.6, { op: 'mute', flag: false }],
      ],
    });
    const [, muted, unmuted] = r.times;
    assertGrid(r.beats, r.times[0]! + 0.06, 0.25, 'the grid');
    const silent = r.beats.filter((b) => b.time > muted! + 0.15 && b.time < unmuted!);
    assert.ok(silent.length >= 2, 'beats are still taken while muted');
    for (const b of silent) assert.ok(b.peak < 2e-4, `beat ${b.index} sounded ${b.peak} while muted`);
    for (const b of r.beats.filter((b) => b.time < muted! || b.time > unmuted! + 0.1)) {
      assert.ok(onSample(b), `beat ${b.index}: onset ${b.onset}`);
      assert.ok(b.peak > 0.05, `beat ${b.index} is too quiet (${b.peak})`);
    }
    assert.ok(
      r.beats.filter((b) => b.time > unmuted!).every((b) => b.handedAt < b.time - 0.075),
      'beats after unmuting are handed out ahead of time, not in a burst',
    );
    for (const b of r.beats) assertTakenInTime(r, b, r.times[0]!);
    assert.deepEqual(r.extraOnsets, []);
  });

  // Beat 2 (0.66 s) has been handed out by the stop at 0.6 s, beat 3 (0.91 s) has not, unless
  // a resize placed it early: then it is called off, as it was not due yet.
  for (const resized of [false, true]) {
    test(`unregistering stops further beats; a beat already handed out still sounds${resized ? ', after a resize placed beats early' : ''}`, async () => {
      const r = await run({
        seconds: 1.4,
        ops: [
          [0.1, { op: 'play', tempo: 240, tone: ORGAN }],
          ...(resized ? [[0.5, { op: 'ahead', seconds: 0.5 }] as [number, Op]] : []),
          [0.6, { op: 'stop', id: 0 }],
        ],
      });
      const [heard, calledOff] = [r.beats.slice(0, 3), r.beats.slice(3)];
      assert.deepEqual(
        heard.map((b) => b.index),
        [0, 1, 2],
      );
      assert.ok(heard.every(onSample));
      // Beat 3 was placed only if a resize asked for it; it must not be heard.
      assert.deepEqual(
        calledOff.map((b) => b.index),
        resized ? [3] : [],
      );
      for (const b of calledOff) assert.equal(b.onset, null, `beat 3 was heard`);
      assert.deepEqual(r.extraOnsets, []);
    });
  }

  // Closed at 0.45 s on beat 3 (0.91 s): beat 2 (0.66 s) lies beyond the usual look-ahead and is
  // handed out at once, beat 3 on the line itself belongs to what takes over, and none come after.
  test('closing a schedule on a beat sounds every beat before it and none from it on', async () => {
    const r = await run({
      seconds: 1.6,
      ops: [
        [0.1, { op: 'play', tempo: 240, tone: ORGAN }],
        [0.45, { op: 'close', id: 0, beat: 3 }],
      ],
    });
    const heard = r.beats.filter((b) => b.onset !== null);
    assert.deepEqual(
      heard.map((b) => b.index),
      [0, 1, 2],
    );
    assert.ok(heard.every(onSample));
    assert.ok(
      r.beats.every((b) => b.index < 3 || b.onset === null),
      'beat 3 or later was heard',
    );
    assert.deepEqual(r.extraOnsets, []);
  });

  test('beats placed early by a storm of resizes sound once each, on their sample', async () => {
    const storm = Array.from(
      { length: 40 },
      (_, i) => [0.3 + i * 0.016, { op: 'ahead', seconds: 0.5 }] as [number, Op],
    );
    const r = await run({
      seconds: 1.8,
      ops: [[0.1, { op: 'play', tempo: 240, tone: ORGAN }], ...storm],
    });
    assertGrid(r.beats, r.times[0]! + 0.06, 0.25, 'the grid');
    assert.ok(r.beats.every(onSample));
    assert.ok(
      r.beats.some((b) => b.handedAt < b.time - 0.3),
      'no beat was placed early',
    );
    assert.deepEqual(r.extraOnsets, []);
  });

  // At 0 the pause falls on the beat's own moment: not heard yet, it is taken back, and after
  // the resume it falls on the resume's own moment, where the ring of before swells back.
  // At -0.005 the beat began 5 ms before the pause: it fades with the pause, and is not struck again.
  for (const early of [0.09, 0.03, 0.01, 0, -0.005]) {
    const title =
      early >= 0
        ? `paused ${early} s before a beat: nothing sounds while paused, that beat comes once and whole after resume on the moved grid`
        : `paused ${-early} s after a beat: it fades with the pause and is not struck again after resume`;
    test(title, async () => {
      // Beat 3 of 240 bpm lies at 0.1 + 0.06 + 0.75 = 0.91 s.
      const pauseAt = 0.91 - early;
      const r = await run({
        seconds: 3,
        rendered: true,
        ops: [
          [0.1, { op: 'play', tempo: 240, tone: ORGAN }],
          [pauseAt, { op: 'pause' }],
          [pauseAt + 1, { op: 'resume' }],
        ],
      });
      const [played, paused, resumed] = r.times as [number, number, number];
      const span = resumed - paused;
      const grid = (k: number) => played + 0.06 + k * 0.25;
      // The schedule hands each beat out once; the engine plays the one a pause took back again.
      assert.deepEqual(
        r.beats.map((b) => b.index),
        r.beats.map((_, i) => i),
      );
      const expected = Array.from({ length: 12 }, (_, k) =>
        grid(k) > paused - 1e-9 ? grid(k) + span : grid(k),
      ).filter((t) => t < r.onsets.at(-1)! + 0.1);
      assert.equal(r.onsets.length, expected.length, `heard ${r.onsets}, expected ${expected}`);
      r.onsets.forEach((t, k) => {
        const frames = (t - expected[k]!) * r.sampleRate;
        assert.ok(frames >= -1e-6 && frames < 1, `strike ${k} at ${t}, due at ${expected[k]}`);
      });
      if (early >= 0) {
        assert.ok(expected.includes(grid(3) + span), 'the beat after the pause moment is heard after resume');
        // ... at its level, though everything struck before the pause was silent until resume.
        near(r.peaks[3]! / r.peaks[5]!, 1, 0.2, 'the beat after resume against a weak beat after it');
      } else
        assert.ok(expected.includes(grid(3)), 'the beat before the pause moment is heard before it, once');
      // The ring of the beats before the pause fades with the master; no strike is heard in it.
      assert.ok(r.pausedPeaks[0]! < 0.5, `peak while paused ${r.pausedPeaks[0]}`);
    });
  }

  for (const rendered of [false, true]) {
    test(`a beat handed out late sounds whole from the moment it arrives (${rendered ? 'struck from its rendering' : 'built live'})`, async () => {
      // The page's thread stalls 250 ms across beat 2's hand-out (0.66 s, due out from 0.56 s).
      const r = await run({
        seconds: 2,
        rendered,
        within: 0.3,
        ops: [[0.1, { op: 'play', tempo: 120, tone: ORGAN }]],
        stall: [0.5, 0.75],
      });
      const late = r.beats.find((b) => b.index === 1)!;
      const resumedAt = r.ticks.find((t) => t >= 0.75)!;
      assert.ok(late.handedAt > late.time, 'the beat was handed out after its time');
      assert.deepEqual(
        r.beats.map((b) => b.index),
        [0, 1, 2, 3],
      );
      // Its strike starts at the clock of the step that took it, from its beginning: onset and
      // level as an on-time beat's.
      near(late.time + late.onset! / r.sampleRate, resumedAt, 1 / r.sampleRate, 'the late strike starts');
      const onTime = r.beats.find((b) => b.index === 2)!;
      near(late.peak / onTime.peak, 1, 0.05, 'the late beat at its on-time level');
      assert.ok(onSample(onTime));
      assert.deepEqual(r.extraOnsets, []);
    });
  }
});
