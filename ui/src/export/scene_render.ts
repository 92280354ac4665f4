// A scene rendered to sound, chunk by chunk, by the page's own engine: the same voices,
// renderings, limiter and levels as live. A long track is never held whole: each chunk is an
// offline context of its own, started a pre-roll early so that every ring reaching into the
// chunk (and the limiter's memory of it) is there, and only the chunk's own frames are kept.
// Every swinging ball's beat 0 lies on frame 0 of the track (a ball's stored offset keeps its
// place after it); rings past the end are faded out over the last 5 ms.

import { ringLength } from '../sound/index.ts';
import { limiterDelay } from '../sound/limiter_worklet.ts';
import type { SharedSound, SoundEngine } from '../sound/sound_engine.ts';
import { voiceLength } from '../sound/voices.ts';
import type { StageLayout } from '../stage/scene/layout.ts';
import type { Stage } from '../stage/scene/stage_state.ts';
import { chunkPort } from './chunk_port.ts';
import { LONGEST_EXPORT_SECONDS, type ExportRequest } from './export_request.ts';
import { closeStage, defaultLayout, leadBar, playScene } from './offline_stage.ts';
import { playPartsInChunk, type PlacedPart } from './part_stage.ts';
import { chunkEngine, renderingsMade, shareSound } from './shared_sound.ts';

/** As the live output: two channels. */
export const EXPORT_CHANNELS = 2;
const QUANTUM = 128;
/** The limiter's reduction has recovered to far below the last bit in this long (15 ms constant). */
const LIMITER_SETTLE = 0.5;
/** The scheduler steps this often on an offline clock, each handing out the next half second. */
const STEP_SECONDS = 0.25;
const REACH = 0.5;
/** Rings past the end are faded over this long, never cut. */
export const END_FADE = 0.005;
/** A chunk's own length; its context holds this plus the pre-roll. */
export const CHUNK_SECONDS = 30;

export interface ExportPlan {
  readonly request: ExportRequest;
  readonly layout: StageLayout;
  readonly shared: SharedSound;
  readonly sampleRate: number;
  /** Frames of the track. */
  readonly frames: number;
  /** Frames each chunk renders before its own. */
  readonly preRoll: number;
  /** A routine's parts where they lie on the track; without them the request's scene plays. */
  readonly parts?: readonly PlacedPart[];
}

export interface RenderedChunk {
  /** The track's frame this chunk starts on. */
  readonly from: number;
  /** One array per channel, all of one length. */
  readonly channels: Float32Array[];
  /** Beats the engine struck after their time in this chunk: 0 when the render kept up. */
  readonly lateBeats: number;
}

const quanta = (frames: number) => Math.ceil(frames / QUANTUM) * QUANTUM;

/** The longest any swinging ball's beat sounds, seconds. */
function longestVoice(stage: Stage, engine: SoundEngine): number {
  let longest = 0;
  for (const ball of stage.scene) {
    if (!ball.schedule) continue;
    const ring = ringLength(ball.schedule.beat_duration);
    longest = Math.max(longest, voiceLength(engine, ball.material, ring));
  }
  return longest;
}

/** Frames of pre-roll for the rings of every stage's balls and the limiter to settle. */
export function preRollFor(stages: readonly Stage[], engine: SoundEngine, sampleRate: number): number {
  const longest = Math.max(0, ...stages.map((stage) => longestVoice(stage, engine)));
  return quanta(Math.ceil((longest + LIMITER_SETTLE) * sampleRate));
}

/**
 * Everything a render needs before its first chunk: the shared sound with every beat rendered,
 * the track's length and the pre-roll. Null with a reason when the scene has nothing to play.
 */
export async function planExport(
  request: ExportRequest,
  layout: StageLayout = defaultLayout(),
): Promise<{ ok: true; plan: ExportPlan } | { ok: false; message: string }> {
  const sampleRate = request.sampleRate;
  const shared = await shareSound(sampleRate);
  const engine = chunkEngine(new OfflineAudioContext(EXPORT_CHANNELS, QUANTUM, sampleRate), shared);
  // Loading the scene asks for every swinging ball's renderings, as a start on the stage does.
  const stage = playScene(request.scene, chunkPort(engine, 0, 0), layout);
  try {
    const bar = leadBar(stage);
    if (bar === null) return { ok: false, message: 'no ball swings in this scene' };
    const seconds = 'seconds' in request.length ? request.length.seconds : request.length.bars * bar;
    const frames = Math.round(seconds * sampleRate);
    if (!(frames > 0)) return { ok: false, message: 'the length must be a positive number' };
    if (seconds > LONGEST_EXPORT_SECONDS)
      return { ok: false, message: 'the track would be longer than 4 hours' };
    const preRoll = preRollFor([stage], engine, sampleRate);
    await renderingsMade(shared);
    return { ok: true, plan: { request, layout, shared, sampleRate, frames, preRoll } };
  } finally {
    closeStage(stage);
    engine.dispose();
  }
}

/** Frames [from, from + length) of the track. */
export async function renderChunk(plan: ExportPlan, from: number, length: number): Promise<RenderedChunk> {
  const { sampleRate, preRoll } = plan;
  const delay = Math.round(limiterDelay(sampleRate) * sampleRate);
  const total = preRoll + delay + length;
  const ctx = new OfflineAudioContext(EXPORT_CHANNELS, total, sampleRate);
  const engine = chunkEngine(ctx, plan.shared);
  await engine.bus.ready;
  // The context's time 0 is the track's frame from - preRoll.
  const sceneStart = (preRoll - from) / sampleRate;
  const end = (preRoll - from + plan.frames) / sampleRate;
  const stages = plan.parts
    ? playPartsInChunk(plan.parts, engine, sceneStart, end, total / sampleRate, plan.layout)
    : [playScene(plan.request.scene, chunkPort(engine, sceneStart, end), plan.layout)];
  engine.handOutAhead(REACH);
  const step = quanta(Math.round(STEP_SECONDS * sampleRate));
  for (let frame = step; frame < total; frame += step) {
    void ctx.suspend(frame / sampleRate).then(() => {
      engine.handOutAhead(REACH);
      void ctx.resume();
    });
  }
  try {
    const rendered = await ctx.startRendering();
    // Without the limiter (no audio worklets) the output is not delayed.
    const heard = Math.round(engine.masterDelay() * sampleRate);
    const start = preRoll + heard;
    const channels: Float32Array[] = [];
    for (let c = 0; c < EXPORT_CHANNELS; c++)
      channels.push(rendered.getChannelData(c).slice(start, start + length));
    fadeEnd(channels, plan.frames - from, Math.round(END_FADE * sampleRate));
    return { from, channels, lateBeats: engine.lateBeats };
  } finally {
    for (const stage of stages) closeStage(stage);
    engine.dispose();
  }
}

/** Fades the frames before the track's end (`end`, counted from the chunk's start) to silence. */
function fadeEnd(channels: Float32Array[], end: number, fade: number): void {
  for (const data of channels) {
    for (let k = Math.max(0, end - fade); k < Math.min(end, data.length); k++)
      data[k]! *= (end - k - 1) / fade;
  }
}

/** The track, chunk after chunk, each of `chunkSeconds` (the last shorter). */
export async function* renderTrack(
  plan: ExportPlan,
  chunkSeconds = CHUNK_SECONDS,
): AsyncGenerator<RenderedChunk> {
  // Every chunk starts on a render quantum of the track: automation is reckoned per quantum.
  const chunk = quanta(Math.max(1, Math.round(chunkSeconds * plan.sampleRate)));
  for (let from = 0; from < plan.frames; from += chunk)
    yield await renderChunk(plan, from, Math.min(chunk, plan.frames - from));
}
