// Bench page: a scene's file judged by subtraction, then the same scene played live by the real
// sound engine on a real AudioContext and recorded with the audio tap; each strike's onset in
// the recording is set against its onset in the file by local cross-correlation with the
// strike's own waveform, to a fraction of a frame, after aligning beat 0.

import { initCore } from '../../ui/src/core/index.ts';
import type { ExportRequest } from '../../ui/src/export/export_request.ts';
import { shareSound } from '../../ui/src/export/shared_sound.ts';
import { SoundEngine, type SharedSound } from '../../ui/src/sound/index.ts';
import { tapOutput } from '../../ui/e2e/harness/audio_tap.ts';
import { correlatedOnset } from '../../ui/e2e/harness/signal.ts';
import { expectedStrikes, swingingBall } from '../../ui/e2e/export/exactness/expected_strikes.ts';
import { judgeFile, renderFile, type RenderedFile } from '../../ui/e2e/export/exactness/judge_track.ts';
import { strikeKey, strikeWaveforms } from '../../ui/e2e/export/exactness/strike_waveforms.ts';

/** The live scene starts this long after the engine is ready, with its renderings under way. */
const LEAD_SECONDS = 1;
/** A strike's first moments, matched against the recording. */
const MATCH_SECONDS = 0.005;
/** Frames either side of the expected onset searched. */
const REACH = 8;

let file: RenderedFile | null = null;

async function judge(request: ExportRequest) {
  file = await renderFile(request);
  return judgeFile(request, file);
}

/** The scene played live for as long as the file lasts, recorded from the engine's master. */
async function playLive(request: ExportRequest, seconds: number, shared: SharedSound) {
  const ctx = new AudioContext({ sampleRate: request.sampleRate });
  // The file's noise burst, not a fresh random one: a dry click is its noise, and its onset is
  // told by matching that noise.
  const engine = new SoundEngine({ context: ctx, restAfterMs: Infinity, shared });
  await Promise.all([engine.samplesLoaded, engine.bus.ready, engine.resume()]);
  engine.setAccent(request.scene.settings.accent);
  const tap = await tapOutput(ctx, engine.master);
  const zero = ctx.currentTime + LEAD_SECONDS;
  const balls = request.scene.entries.map((_, i) => swingingBall(request.scene, i, zero));
  for (const ball of balls) if (ball) engine.register(ball.schedule, ball.tone);
  await new Promise((r) => setTimeout(r, (LEAD_SECONDS + seconds + 0.5) * 1000));
  for (const ball of balls) if (ball) engine.unregister(ball.schedule);
  const recording = await tap.read();
  tap.stop();
  const lateBeats = engine.lateBeats;
  engine.dispose();
  for (const ball of balls) ball?.schedule.free();
  await ctx.close();
  return { recording, zero, lateBeats };
}

/** Each strike's onset in the live recording against the file's, beat 0 aligned, in frames. */
async function live(request: ExportRequest) {
  await initCore();
  if (!file) throw new Error('judge the file first');
  const rate = request.sampleRate;
  const frames = file.channels[0]!.length;
  const strikes = expectedStrikes(request.scene, frames / rate).filter((s) => s.time * rate < frames - 64);
  const shared = await shareSound(rate);
  const alone = strikes.map((strike) => ({ strike, phase: 0 }));
  const waveforms = await strikeWaveforms(shared, rate, alone);
  const { recording, zero, lateBeats } = await playLive(request, frames / rate, shared);
  const gapped = (at: number) =>
    recording.gaps.some(([from, length]) => at >= from - 512 && at < from + length);
  const match = Math.round(MATCH_SECONDS * rate);
  const errors: (number | null)[] = strikes.map((strike, i) => {
    const wave = waveforms.get(strikeKey(alone[i]!))![0]!;
    const start = Math.max(
      0,
      wave.findIndex((v) => v !== 0),
    );
    const template = wave.subarray(start, start + match);
    const inFile = strike.time * rate;
    const inLive = (zero + strike.time) * rate - recording.startFrame;
    if (gapped(inLive)) return null;
    const f = correlatedOnset(file!.channels[0]!, Math.floor(inFile) + start, template, REACH);
    const l = correlatedOnset(recording.samples, Math.floor(inLive) + start, template, REACH);
    return f === null || l === null ? null : l - inLive - (f - inFile);
  });
  // The lead ball's beat 0 aligns the two: its first strike matched in both.
  const zeroError = errors.find((e, i) => e !== null && strikes[i]!.ball === strikes[0]!.ball) ?? 0;
  const aligned = errors.filter((e): e is number => e !== null).map((e) => e - zeroError);
  return {
    strikes: strikes.length,
    compared: aligned.length,
    worst: Math.max(...aligned.map(Math.abs)),
    withinOne: aligned.filter((e) => Math.abs(e) <= 1).length,
    gaps: recording.gaps.length,
    lateBeats,
  };
}

const page = { judge, live };
(window as any).__exactBench = page;
