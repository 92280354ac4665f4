// Test page: scenes rendered to sound by the export's chunked renderer, with the measurements the
// tests judge them by.

import { initCore, WasmSchedule } from '../../../src/core/index.ts';
import type { ExportRequest } from '../../../src/export/export_request.ts';
import { planExport } from '../../../src/export/export_plan.ts';
import { renderTrack } from '../../../src/export/track_render.ts';
import { firstOnset, onsets } from '../../harness/signal.ts';

async function render(request: ExportRequest, chunkSeconds: number, seed?: number) {
  await initCore();
  const planned = await planExport(request, undefined, seed);
  if (!planned.ok) throw new Error(planned.message);
  const { frames } = planned.plan;
  const channels = [new Float32Array(frames), new Float32Array(frames)];
  let chunks = 0;
  for await (const chunk of renderTrack(planned.plan, chunkSeconds)) {
    chunk.channels.forEach((data, c) => channels[c]!.set(data, chunk.from));
    chunks++;
  }
  return { channels, chunks };
}

/** The largest difference between a render in chunks and one in a single piece, against the peak. */
async function compare(request: ExportRequest, chunkSeconds: number) {
  const whole = await render(request, 1e6);
  const parts = await render(request, chunkSeconds);
  let peak = 0;
  let worst = 0;
  for (let c = 0; c < 2; c++) {
    const [a, b] = [whole.channels[c]!, parts.channels[c]!];
    for (let k = 0; k < a.length; k++) {
      peak = Math.max(peak, Math.abs(a[k]!));
      const d = Math.abs(a[k]! - b[k]!);
      worst = Math.max(worst, d);
    }
  }
  return {
    frames: whole.channels[0]!.length,
    chunks: [whole.chunks, parts.chunks],
    peak,
    worst,
  };
}

/**
 * Each swinging ball's beats as its schedule gives them (beat 0 at its stored offset after
 * frame 0) against the onsets in the render: frames from each beat's time to the first break
 * in the signal at or after it.
 */
async function judge(request: ExportRequest, beatsPerBar: number) {
  const { channels } = await render(request, 2);
  const rate = request.sampleRate;
  const left = channels[0]!;
  const threshold = 0.004 * (44100 / rate) ** 2;
  const beats: { ball: number; time: number; onset: number | null }[] = [];
  request.scene.entries.forEach((entry, ball) => {
    if (!entry.playing || entry.bpm === undefined) return;
    const beat = 60 / entry.bpm;
    const schedule = new WasmSchedule(entry.bpm, (entry.offset ?? 0) * beat, beatsPerBar);
    const times = schedule.beats_until(left.length / rate);
    schedule.free();
    for (let i = 0; i < times.length; i += 2) {
      const frame = times[i]! * rate;
      // A break is seen from the third frame on; on frame 0 the strike's first sample is the onset.
      const found =
        frame === 0
          ? left[0] !== 0 && left.subarray(0, 2).some((v) => Math.abs(v) > threshold)
            ? 0
            : -1
          : firstOnset(left, Math.floor(frame) - 32, Math.ceil(frame) + 64, threshold);
      beats.push({ ball, time: times[i]!, onset: found < 0 ? null : found - frame });
    }
  });
  let peak = 0;
  for (const data of channels) for (const v of data) peak = Math.max(peak, Math.abs(v));
  const tail = Math.round(0.005 * rate);
  return {
    beats,
    frames: left.length,
    peak,
    last: Math.abs(left[left.length - 1]!),
    beforeFade: Math.max(...Array.from(left.subarray(left.length - 2 * tail, left.length - tail), Math.abs)),
  };
}

/** Seconds of every onset in the track (at least 100 ms apart: a strike's own envelope breaks again within that). */
async function onsetTimes(request: ExportRequest, seed?: number) {
  const { channels } = await render(request, 2, seed);
  const rate = request.sampleRate;
  const threshold = 0.004 * (44100 / rate) ** 2;
  const left = channels[0]!;
  return onsets(left, 0, left.length, threshold, Math.round(0.1 * rate)).map((k) => k / rate);
}

/** The track's left channel, for a test to work its levels out by hand. */
async function track(request: ExportRequest): Promise<number[]> {
  const { channels } = await render(request, 2);
  return Array.from(channels[0]!);
}

const page = { compare, judge, onsetTimes, track };
export type SceneRenderPage = typeof page;
(window as any).__render = page;
