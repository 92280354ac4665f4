// A scene's file judged strike by strike: rendered as the export renders it (planExport, then
// renderTrack chunk by chunk), and judged by subtraction against the strikes worked out by hand
// from the scene (expected_strikes). Runs in the page; the tests and the bench call it through
// their own pages.

import { initCore } from '../../../src/core/index.ts';
import { planExport } from '../../../src/export/export_plan.ts';
import type { ExportRequest } from '../../../src/export/export_request.ts';
import { renderTrack } from '../../../src/export/track_render.ts';
import { shareSound } from '../../../src/export/shared_sound.ts';
import { subtractStrikes, type PlacedStrike } from '../../harness/strike_subtraction.ts';
import { limiterMaster } from './limiter_model.ts';
import { expectedStrikes, type ExpectedStrike } from './expected_strikes.ts';
import { strikeKey, strikeWaveforms } from './strike_waveforms.ts';

/** A strike's first moments, where its place is told: its attack, before the rings blur it. */
const WINDOW_SECONDS = 0.003;
/** The file's last moments are faded by the export: no strike's own sound. */
const FADED_SECONDS = 0.005;
/** Times carry rounding far below a frame: one a hair past a whole frame lies on it. */
const ON_THE_FRAME = 1e-6;

export interface RenderedFile {
  channels: Float32Array[];
  sampleRate: number;
}

export async function renderFile(request: ExportRequest, chunkSeconds?: number): Promise<RenderedFile> {
  await initCore();
  const planned = await planExport(request);
  if (!planned.ok) throw new Error(planned.message);
  const { frames, sampleRate } = planned.plan;
  const channels = [new Float32Array(frames), new Float32Array(frames)];
  for await (const chunk of renderTrack(planned.plan, chunkSeconds)) {
    chunk.channels.forEach((data, c) => channels[c]!.set(data, chunk.from));
  }
  return { channels, sampleRate };
}

/** The first frame at or after the strike's time. */
export function strikeFrame(time: number, sampleRate: number): number {
  return Math.ceil(time * sampleRate - ON_THE_FRAME);
}

/**
 * How a renderer may put a strike between frames, both exact: its samples from the first frame
 * at or after its time ('whole frames'), or the strike interpolated to its very time, as an
 * audio context starts a buffer between two frames ('exact times'). The judge tries both and
 * keeps the one the file matches.
 */
export type Placement = 'whole frames' | 'exact times';

/** Where a strike's waveform goes and the point within its first frame it is struck at. */
function place(time: number, rate: number, placement: Placement): { frame: number; phase: number } {
  if (placement === 'whole frames') return { frame: strikeFrame(time, rate), phase: 0 };
  const position = time * rate;
  const frame = Math.floor(position + ON_THE_FRAME);
  const phase = position - frame;
  return phase > ON_THE_FRAME ? { frame, phase } : { frame, phase: 0 };
}

export interface JudgedStrike {
  ball: number;
  time: number;
  mark: number;
  /** The first frame at or after its time. */
  frame: number;
  /** See StrikeVerdict. */
  offset: number;
  count: number;
  leftDb: number;
}

export interface FileVerdict {
  placement: Placement;
  strikes: JudgedStrike[];
  /** Strikes in the faded end, not judged. */
  inFade: number;
  residualDb: number;
  peak: number;
}

/** What to do to the expectation before judging: the judge must see each fault it makes. */
export type Tamper = (strikes: ExpectedStrike[]) => ExpectedStrike[];

export async function judgeFile(
  request: ExportRequest,
  file: RenderedFile,
  tamper?: Tamper,
): Promise<FileVerdict> {
  await initCore();
  const rate = file.sampleRate;
  const frames = file.channels[0]!.length;
  const judged = frames - Math.round(FADED_SECONDS * rate);
  const all = expectedStrikes(request.scene, frames / rate).filter((s) => strikeFrame(s.time, rate) < frames);
  const inFade = all.filter((s) => strikeFrame(s.time, rate) >= judged).length;
  let expected = all.filter((s) => strikeFrame(s.time, rate) < judged);
  if (tamper) expected = tamper(expected);
  const shared = await shareSound(rate);
  const limiter = limiterMaster(rate);
  const verdicts: FileVerdict[] = [];
  // With every strike on a whole frame the two placements are one.
  const between = expected.some((s) => place(s.time, rate, 'exact times').phase > 0);
  for (const placement of between
    ? (['whole frames', 'exact times'] as const)
    : (['whole frames'] as const)) {
    const alone = expected.map((strike) => ({ strike, ...place(strike.time, rate, placement) }));
    const waveforms = await strikeWaveforms(shared, rate, alone);
    const placed: PlacedStrike[] = alone.map((a) => ({
      frame: a.frame,
      waveform: waveforms.get(strikeKey(a))!,
    }));
    const verdict = subtractStrikes(file.channels, placed, Math.round(WINDOW_SECONDS * rate), {
      judgedFrames: judged,
      master: limiter.master,
      beyond: limiter.lookAhead,
    });
    verdicts.push({
      placement,
      strikes: expected.map((s, i) => ({
        ball: s.ball,
        time: s.time,
        mark: s.mark,
        frame: strikeFrame(s.time, rate),
        ...verdict.strikes[i]!,
      })),
      inFade,
      residualDb: verdict.residualDb,
      peak: verdict.peak,
    });
  }
  return verdicts.reduce((a, b) => (b.residualDb < a.residualDb ? b : a));
}
