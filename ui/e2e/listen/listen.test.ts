import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import type { Browser } from 'playwright-core';
import { launchBrowser, serveDist, type DistServer } from '../harness/index.ts';
import { takenOnceMore } from '../harness/takes.ts';
import { monoWav } from '../harness/own_sound_wav.ts';
import { openStage } from '../stage/stage_page.ts';

const RATE = 48000;
/** Where the fake microphone's file strikes, in seconds from its start; it plays in a loop. */
const HITS = [0.4, 0.9, 1.6, 2.0, 2.75];
const FILE_SECONDS = 3.2;

/** A mono 16-bit WAV: a quiet room with a short burst at each hit. */
function hitsWav(): Buffer {
  const frames = Math.round(FILE_SECONDS * RATE);
  let seed = 99;
  const random = () => {
    seed = (Math.imul(seed, 1103515245) + 12345) >>> 0;
    return seed / 0x80000000 - 1;
  };
  const signal = new Float32Array(frames);
  for (let i = 0; i < frames; i++) signal[i] = 0.001 * random();
  for (const hit of HITS) {
    const start = Math.round(hit * RATE);
    for (let i = 0; i < 0.03 * RATE; i++)
      signal[start + i]! += 0.5 * random() * Math.exp(-i / (0.003 * RATE));
  }
  return monoWav(signal, RATE);
}

const ROUND_TRIP = { ms: 150, spreadMs: 0.5, takes: 3 };

/** Keeps what the page asked the microphone for, and the streams it got. */
const WATCH_CAPTURE = `(() => {
  const media = navigator.mediaDevices;
  const ask = media.getUserMedia.bind(media);
  window.__capture = { asked: [], streams: [] };
  media.getUserMedia = async (constraints) => {
    window.__capture.asked.push(JSON.parse(JSON.stringify(constraints)));
    const stream = await ask(constraints);
    window.__capture.streams.push(stream);
    return stream;
  };
})();`;

/** A take of `ms` through the page's listener, as a string: the page runs it as it stands. */
const TAKE = (ms: number) => `(async () => {
  const { listener } = window.__pendalo;
  const heard = [];
  const edges = [];
  const events = {
    takeStarted: (at) => edges.push('started ' + at),
    heard: (onsets) => heard.push(...onsets),
    takeEnded: (at) => edges.push('ended ' + at),
  };
  const started = await listener.start(events, ${JSON.stringify(ROUND_TRIP)}, () => undefined);
  const track = window.__capture.streams.at(-1).getAudioTracks()[0];
  const settings = track.getSettings();
  await new Promise((r) => setTimeout(r, ${ms}));
  listener.stop();
  const after = heard.length;
  await new Promise((r) => setTimeout(r, 300));
  return { started, heard, edges, after, later: heard.length, state: listener.state,
    settings: { echoCancellation: settings.echoCancellation, noiseSuppression: settings.noiseSuppression,
      autoGainControl: settings.autoGainControl },
    trackState: track.readyState, asked: window.__capture.asked };
})()`;

describe('listening through a fake microphone', () => {
  let browser: Browser;
  let server: DistServer;
  let folder: string;
  before(async () => {
    folder = mkdtempSync(join(tmpdir(), 'pendalo-listen-'));
    const wav = join(folder, 'hits.wav');
    writeFileSync(wav, hitsWav());
    browser = await launchBrowser([
      '--use-fake-ui-for-media-stream',
      '--use-fake-device-for-media-stream',
      `--use-file-for-fake-audio-capture=${wav}`,
    ]);
    server = await serveDist();
  });
  after(async () => {
    await browser.close();
    await server.close();
    rmSync(folder, { recursive: true, force: true });
  });

  test('a take hears the file hits at their spacing, the round trip taken off, and ends when stopped', (t) =>
    takenOnceMore(t, async (timing) => {
      const o = await openStage(browser, server.url, {
        storage: { 'metronome.roundtrip.v1': JSON.stringify(ROUND_TRIP) },
        initScripts: [WATCH_CAPTURE],
      });
      try {
        const { page } = o;
        type Take = {
          started: unknown;
          heard: { time: number; strength: number }[];
          edges: string[];
          after: number;
          later: number;
          state: string;
          settings: Record<string, unknown>;
          trackState: string;
          asked: unknown[];
        };
        const take = (await page.evaluate(TAKE(7000))) as Take;
        assert.deepEqual(take.started, { ok: true, roundTrip: ROUND_TRIP, measured: false });
        const raw = { echoCancellation: false, noiseSuppression: false, autoGainControl: false };
        assert.deepEqual(take.asked, [{ audio: raw, video: false }]);
        assert.deepEqual(take.settings, raw);
        assert.equal(take.trackState, 'ended', 'the microphone is let go');
        assert.equal(take.state, 'off');
        assert.equal(take.edges.length, 2, take.edges.join(', '));
        assert.match(take.edges[0]!, /^started /);
        assert.match(take.edges[1]!, /^ended /);
        assert.equal(take.later, take.after, 'nothing is heard after the take ended');

        // The file loops, so the hits come back every FILE_SECONDS: each gap between two heard
        // onsets is one of the file's own gaps.
        const times = take.heard.map((o) => o.time);
        assert.ok(times.length >= 8, `heard ${times.length}: ${times.join(', ')}`);
        const gaps = [...HITS.slice(1).map((h, i) => h - HITS[i]!), FILE_SECONDS - HITS.at(-1)! + HITS[0]!];
        const errors = times.slice(1).map((t, i) => {
          const gap = t - times[i]!;
          return Math.min(...gaps.map((g) => Math.abs(gap - g)));
        });
        // Most gaps come out to the sample. Chromium's fake device restarts its file with a pause
        // of up to about 10 ms, and on a loaded machine its capture hands a piece on late now and
        // then (tens of ms), so a few gaps are looser; a hit missed or heard twice would leave a
        // gap far from every one of the file's.
        const shown = `gap errors (s): ${errors.map((e) => e.toFixed(4)).join(', ')}`;
        const exact = errors.filter((e) => e < 0.0005).length;
        // A starved machine drops pieces of the capture: judged with the load, taken once more.
        timing.check(() => {
          assert.ok(exact >= errors.length * 0.6, shown);
          assert.ok(Math.max(...errors) < 0.1, shown);
        });
        // Every onset lies the round trip before it reached the page: none in the future.
        const started = Number(take.edges[0]!.split(' ')[1]);
        assert.ok(times.every((t) => t >= started - ROUND_TRIP.ms / 1000 - 0.01));
        assert.deepEqual(o.errors, []);
      } finally {
        await o.close();
      }
    }));

  test('the Listen button opens the microphone with its indicator and says so, and closes it again', async () => {
    const o = await openStage(browser, server.url, { initScripts: [WATCH_CAPTURE] });
    try {
      const { page } = o;
      const indicator = page.locator('#listen-indicator');
      const said = (words: string) =>
        page.waitForFunction((w) => document.getElementById('announcer')!.textContent!.includes(w), words);
      assert.equal(await indicator.isVisible(), false);
      // Every opening of the microphone measures its own round trip first.
      await page.click('#listen-btn');
      await indicator.waitFor({ state: 'visible' });
      assert.equal(await page.getAttribute('#listen-btn', 'aria-pressed'), 'true');
      assert.equal(await indicator.textContent(), 'Microphone on: calibrating');
      await said('calibrating');
      await page.click('#listen-btn');
      await indicator.waitFor({ state: 'hidden' });
      assert.equal(await page.getAttribute('#listen-btn', 'aria-pressed'), 'false');
      await said('Microphone off');
      const tracks = await page.evaluate(() =>
        (window as any).__capture.streams.flatMap((s: MediaStream) => s.getTracks().map((t) => t.readyState)),
      );
      assert.deepEqual(tracks, ['ended'], 'the microphone is let go');
      assert.deepEqual(o.errors, []);
    } finally {
      await o.close();
    }
  });
});
