// A scene or a routine, a length and a rate made into a plan the chunks render. A scene takes
// the length given (a minute when none is); a routine renders whole, and a length in bars is
// what its open parts last.

import { checkRequest, EXPORT_RATES, rateRefusal, type ExportLength } from './export_request.ts';
import { planRoutineExport } from './routine_render.ts';
import { planExport, type Planned } from './scene_render.ts';
import type { ExportSource } from './scheme_text.ts';

/** A scene's length when none is given. */
export const DEFAULT_EXPORT_SECONDS = 60;

export type { Planned };

export async function planSource(
  source: ExportSource,
  length: ExportLength | null,
  sampleRate: number,
  /** Where the gap trainer's random rests come from: the same seed, the same rests. */
  seed = 1,
): Promise<Planned> {
  if (source.kind === 'scene') {
    const request = {
      scene: source.scene,
      length: length ?? { seconds: DEFAULT_EXPORT_SECONDS },
      sampleRate,
    };
    const checked = checkRequest(request);
    return checked.ok ? planExport(checked.value, undefined, seed) : checked;
  }
  if (length && 'seconds' in length)
    return { ok: false, message: 'a routine renders whole: give the bars of its open parts, not seconds' };
  if (!EXPORT_RATES.includes(sampleRate)) return { ok: false, message: rateRefusal(sampleRate) };
  const bars = length ? length.bars : null;
  if (bars !== null && !(Number.isFinite(bars) && bars > 0))
    return { ok: false, message: 'the length must be a positive number' };
  return planRoutineExport(
    {
      parts: source.parts,
      openBars: bars === null ? null : Math.max(1, Math.round(bars)),
      sampleRate,
    },
    undefined,
    seed,
  );
}
