// Every strike of a twelve-ball file on its frame, told by subtraction: the file minus every
// strike worked out by hand from the scene (its time, level, accent and ring), each struck alone
// by the engine, leaves silence, and each strike is best explained once, on its own frame. Quiet
// subdivisions under long rings count as much as the beats.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { fileURLToPath } from 'node:url';
import type { Page } from 'playwright-core';
import { openTestPage, type TestPage } from '../harness/index.ts';
import type { ExportRequest } from '../../src/export/export_request.ts';
import { twelveBalls } from './exactness/twelve_balls.ts';

const ENTRY = fileURLToPath(new URL('./pages/exactness_page.ts', import.meta.url));

// Tempi and offsets that put every strike on a whole frame at 44.1 and 48 kHz.
const BPM = [60, 100, 75, 125, 50, 150, 60, 100, 75, 125, 150, 50];
const scene = twelveBalls(
  (i) => BPM[i]!,
  (i) => (i % 4) * 0.25,
);
const request = (sampleRate: number): ExportRequest => ({ scene, length: { seconds: 4 }, sampleRate });
// Tempi and offsets that put strikes between frames: 77 bpm is 34363.6 frames a beat at 44.1 kHz.
const BETWEEN = [77, 101, 73, 127, 53, 149, 61, 103, 79, 131, 151, 47];
const between: ExportRequest = {
  scene: twelveBalls(
    (i) => BETWEEN[i]!,
    (i) => (i % 3) * 0.3,
  ),
  length: { seconds: 4 },
  sampleRate: 44100,
};

interface Judged {
  ball: number;
  time: number;
  mark: number;
  offset: number;
  count: number;
  leftDb: number | null;
}

describe('a twelve-ball file judged strike by strike', () => {
  let opened: TestPage;
  let page: Page;
  before(async () => {
    opened = await openTestPage('exactness', ENTRY, '__exactness');
    page = opened.page;
  });
  after(() => opened.close());

  const judge = (q: ExportRequest, moved?: { ball: number }) =>
    page.evaluate(([r, m]) => (window as any).__exactness.judge(r, m), [q, moved] as const);
  const faults = (strikes: Judged[]) =>
    strikes
      .filter((s) => s.offset !== 0 || s.count !== 1 || (s.leftDb ?? -Infinity) > -60)
      .map(
        (s) => `ball ${s.ball} mark ${s.mark} at ${s.time.toFixed(4)} s: ${s.offset}/${s.count}/${s.leftDb}`,
      );

  test('at 44100 Hz every beat and subdivision is best explained once, on its own frame', async () => {
    const r = await judge(request(44100));
    assert.ok(r.strikes.filter((s: Judged) => s.mark === -1).length > 50, 'subdivisions are judged');
    const off = r.strikes.filter((s: Judged) => s.offset !== 0 || s.count !== 1);
    assert.deepEqual(off, []);
  });

  for (const sampleRate of [48000, 44100]) {
    test(`at ${sampleRate} Hz the file is the sum of its strikes, each on its frame`, async () => {
      const r = await judge(request(sampleRate));
      assert.deepEqual(faults(r.strikes), []);
      assert.ok(r.residualDb < -100, `the file minus its strikes: ${r.residualDb} dB of its peak`);
    });
  }

  test('a subdivision under the gong expected one frame late is told, and nothing else changes', async () => {
    const [plain, moved] = [await judge(request(44100)), await judge(request(44100), { ball: 2 })];
    const changed = moved.strikes.filter(
      (s: Judged, i: number) => s.offset !== plain.strikes[i].offset || s.count !== plain.strikes[i].count,
    );
    assert.deepEqual(
      changed.map((s: Judged) => [s.ball, s.mark, s.offset, s.count]),
      [[2, -1, -1, 1]],
    );
  });

  test('with strikes between frames, each is still best explained once, on its frame', async () => {
    const r = await judge(between);
    const rate = between.sampleRate;
    const off = r.strikes.filter((s: Judged) => Math.abs(s.time * rate - Math.round(s.time * rate)) > 1e-3);
    assert.ok(
      off.length > r.strikes.length / 2,
      `${off.length} of ${r.strikes.length} strikes between frames`,
    );
    assert.deepEqual(faults(r.strikes), []);
    assert.ok(r.residualDb < -100, `the file minus its strikes: ${r.residualDb} dB of its peak`);
  });
});
