// Test page: a scene's file rendered by the export and judged strike by strike by subtraction;
// `moved` puts one subdivision strike a frame late in the expectation, to see the judge tell it.

import type { ExportRequest } from '../../../src/export/export_request.ts';
import { judgeFile, renderFile } from '../exactness/judge_track.ts';

async function judge(request: ExportRequest, moved?: { ball: number }) {
  const file = await renderFile(request, 1.5);
  const rate = request.sampleRate;
  const verdict = await judgeFile(request, file, (strikes) => {
    if (!moved) return strikes;
    const i = strikes.findIndex((s) => s.ball === moved.ball && s.mark === -1);
    return strikes.map((s, k) => (k === i ? { ...s, time: s.time + 1 / rate } : s));
  });
  return verdict;
}

const page = { judge };
export type ExactnessPage = typeof page;
(window as any).__exactness = page;
