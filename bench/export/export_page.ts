// Bench page: the export's renderer timed and judged in headless Chromium.

import { initCore, WasmSchedule } from '../../ui/src/core/index.ts';
import type { ExportRequest } from '../../ui/src/export/export_request.ts';
import { planExport } from '../../ui/src/export/scene_render.ts';
import { renderTrack } from '../../ui/src/export/track_render.ts';
import { firstOnset } from '../../ui/e2e/harness/signal.ts';

/** Seconds of audio per wall second, the peak, and (when asked) every beat's onset error in frames. */
async function render(request: ExportRequest, judge: boolean, beatsPerBar: number) {
  await initCore();
  const t0 = performance.now();
  const planned = await planExport(request);
  if (!planned.ok) throw new Error(planned.message);
  const planMs = performance.now() - t0;
  const { frames, sampleRate: rate } = planned.plan;
  const left = judge ? new Float32Array(frames) : null;
  let peak = 0;
  for await (const chunk of renderTrack(planned.plan)) {
    for (const data of chunk.channels) for (const v of data) peak = Math.max(peak, Math.abs(v));
    left?.set(chunk.channels[0]!, chunk.from);
  }
  const seconds = (performance.now() - t0) / 1000;
  const errors: number[] = [];
  let crowded = 0;
  if (left) {
    const times: number[] = [];
    for (const entry of request.scene.entries) {
      if (!entry.playing || entry.bpm === undefined) continue;
      const beat = 60 / entry.bpm;
      const schedule = new WasmSchedule(entry.bpm, (entry.offset ?? 0) * beat, beatsPerBar);
      const out = schedule.beats_until(frames / rate);
      schedule.free();
      for (let i = 0; i < out.length; i += 2) times.push(out[i]!);
    }
    times.sort((a, b) => a - b);
    const threshold = 0.004 * (44100 / rate) ** 2;
    times.forEach((time, i) => {
      const frame = time * rate;
      // A strike less than 64 frames before takes the onset: such a beat cannot be told apart.
      if (i > 0 && frame - times[i - 1]! * rate < 64) return void crowded++;
      const found =
        frame === 0
          ? left[0] !== 0
            ? 0
            : -1
          : firstOnset(left, Math.floor(frame) - 32, Math.ceil(frame) + 64, threshold);
      errors.push(found < 0 ? NaN : found - frame);
    });
  }
  return { speed: frames / rate / seconds, planMs, peak, errors, crowded };
}

const page = { render };
(window as any).__exportBench = page;
