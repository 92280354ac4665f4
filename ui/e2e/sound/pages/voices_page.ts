// Test page: renders the voice recipes in an OfflineAudioContext and reports the rendered
// samples at chosen times together with the graph each recipe built.

import * as sound from '../../../src/sound/index.ts';
import { census, type NodeRecord } from './census.ts';

const RATE = 44100;

export type Recipe = 'playVoice' | 'playSample' | 'playGlass' | 'playSynth' | 'ring' | 'strike';

export interface RenderRequest {
  recipe: Recipe;
  /** The recipe's arguments after the bus (and, for playSample, after the recording). */
  args: unknown[];
  seconds: number;
  /** Materials whose recording is a buffer of ones, so the output is the gain envelope itself. */
  recordings?: number[];
  /** Times at which to read the output. */
  probes?: number[];
}

export interface RenderResult {
  probes: number[];
  /** Time of the first and the last sample that is not 0, or -1. */
  firstSound: number;
  lastSound: number;
  nodes: NodeRecord[];
  /** The output between the times of `keep`, when asked for. */
  samples?: number[];
  error?: string;
}

function ones(ctx: BaseAudioContext, seconds: number): AudioBuffer {
  const buffer = ctx.createBuffer(1, Math.ceil(seconds * ctx.sampleRate), ctx.sampleRate);
  buffer.getChannelData(0).fill(1);
  return buffer;
}

async function render(request: RenderRequest & { keep?: [number, number] }): Promise<RenderResult> {
  const ctx = new OfflineAudioContext(1, Math.ceil(request.seconds * RATE), RATE);
  const noise = sound.createNoise(ctx);
  const buffers = new Array<AudioBuffer | null>(12).fill(null);
  for (const m of request.recordings ?? []) buffers[m] = ones(ctx, 10);
  const bus: sound.VoiceBus = { ctx, master: ctx.destination, noise, buffers };
  const nodes = census(ctx, () => noise);
  let error: string | undefined;
  try {
    const play = sound[request.recipe] as (...args: unknown[]) => void;
    if (request.recipe === 'playSample') play(bus, ones(ctx, 10), ...request.args);
    else play(bus, ...request.args);
  } catch (e) {
    error = String(e);
  }
  const out = (await ctx.startRendering()).getChannelData(0);
  let first = -1;
  let last = -1;
  out.forEach((v, i) => {
    if (v !== 0) {
      if (first < 0) first = i;
      last = i;
    }
  });
  const result: RenderResult = {
    probes: (request.probes ?? []).map((t) => out[Math.round(t * RATE)] ?? NaN),
    firstSound: first < 0 ? -1 : first / RATE,
    lastSound: last < 0 ? -1 : last / RATE,
    nodes: JSON.parse(JSON.stringify(nodes)),
  };
  if (request.keep)
    result.samples = Array.from(
      out.subarray(Math.round(request.keep[0] * RATE), Math.round(request.keep[1] * RATE)),
    );
  if (error !== undefined) result.error = error;
  return result;
}

export interface ParityCase {
  notes: sound.BeatNotes;
  /** Strike time, on a whole frame so that neither build interpolates. */
  time: number;
}

export interface ParityResult {
  /** Largest sample of the live build, to show it is not silence. */
  peak: number;
  /** Largest difference between the live build and the struck rendering, over every frame. */
  difference: number;
  /** Seconds of the rendering. */
  renderedSeconds: number;
}

/** Builds a beat live and strikes its rendering at the same time, each on a context of its own. */
async function parity({ notes, time }: ParityCase): Promise<ParityResult> {
  const decoder = new OfflineAudioContext(1, 1, RATE);
  const buffers = await Promise.all(
    sound.sampleTable.map(async (ref) =>
      ref ? decoder.decodeAudioData(await (await fetch(ref.url)).arrayBuffer()) : null,
    ),
  );
  const noise = sound.createNoise(decoder);
  const rendered = await sound.renderBeat({ noise, buffers, sampleRate: RATE }, notes);
  const frames = Math.ceil((time + 8) * RATE);
  const live = new OfflineAudioContext(2, frames, RATE);
  for (const f of notes.frequencies) {
    sound.playVoice(
      { ctx: live, master: live.destination, noise, buffers },
      time,
      notes.strong,
      notes.material,
      f,
      notes.ringLength,
      notes.gain,
    );
  }
  const struck = new OfflineAudioContext(2, frames, RATE);
  sound.strikeBeat({ ctx: struck, master: struck.destination, buffers }, rendered, notes, time);
  const [a, b] = await Promise.all([live.startRendering(), struck.startRendering()]);
  let peak = 0;
  let difference = 0;
  for (let c = 0; c < 2; c++) {
    const x = a.getChannelData(c);
    const y = b.getChannelData(c);
    for (let i = 0; i < frames; i++) {
      peak = Math.max(peak, Math.abs(x[i]!));
      difference = Math.max(difference, Math.abs(x[i]! - y[i]!));
    }
  }
  return { peak, difference, renderedSeconds: rendered.duration };
}

export interface Shape {
  frames: number;
  channels: number;
  /** Frames the recording lasts at the note's rate, rounded up; 0 without a recording. */
  recordingFrames: number;
}

/** Length and channels of a beat's rendering, beside those of its recording at its rate. */
async function shape(notes: sound.BeatNotes): Promise<Shape> {
  const decoder = new OfflineAudioContext(1, 1, RATE);
  const buffers = await Promise.all(
    sound.sampleTable.map(async (ref) =>
      ref ? decoder.decodeAudioData(await (await fetch(ref.url)).arrayBuffer()) : null,
    ),
  );
  const rendered = await sound.renderBeat(
    { noise: sound.createNoise(decoder), buffers, sampleRate: RATE },
    notes,
  );
  const recording = buffers[notes.material];
  const rate = Math.min(...sound.recordingRates(notes));
  return {
    frames: rendered.length,
    channels: rendered.numberOfChannels,
    recordingFrames: recording ? Math.ceil((recording.duration / rate) * RATE) : 0,
  };
}

(window as any).__voices = { render, parity, shape, ready: true };
