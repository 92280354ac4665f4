// Bench page: the export's renderer timed in headless Chromium.

import { initCore } from '../../ui/src/core/index.ts';
import type { ExportRequest } from '../../ui/src/export/export_request.ts';
import { planExport } from '../../ui/src/export/export_plan.ts';
import { renderTrack } from '../../ui/src/export/track_render.ts';

/** Seconds of audio per wall second, the planning's share of it, and the peak. */
async function render(request: ExportRequest) {
  await initCore();
  const t0 = performance.now();
  const planned = await planExport(request);
  if (!planned.ok) throw new Error(planned.message);
  const planMs = performance.now() - t0;
  const { frames, sampleRate: rate } = planned.plan;
  let peak = 0;
  for await (const chunk of renderTrack(planned.plan)) {
    for (const data of chunk.channels) for (const v of data) peak = Math.max(peak, Math.abs(v));
  }
  const seconds = (performance.now() - t0) / 1000;
  return { speed: frames / rate / seconds, planMs, peak };
}

const page = { render };
(window as any).__exportBench = page;
