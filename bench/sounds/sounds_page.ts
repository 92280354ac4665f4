// Own-sound benchmark page: a recording with 120 ms of leading silence and a soft attack, made
// here as a WAV, prepared by the page's own path, then played at 120 bpm on three notes live
// (recorded after the master) and exported; each figure is computed where the samples are.

import { initCore, WasmSchedule } from '../../ui/src/core/index.ts';
import {
  SoundEngine,
  decodeRecordings,
  renderingBytes,
  type BeatSchedule,
} from '../../ui/src/sound/index.ts';
import { pitchGrid } from '../../ui/src/sound/pitch_grid.ts';
import { decodeSound } from '../../ui/src/sound/own/decode_sound.ts';
import { OWN_FIRST } from '../../ui/src/sound/own/own_voice.ts';
import type { OwnSound } from '../../ui/src/sound/own/own_sounds.ts';
import type { OwnRecording } from '../../ui/src/sound/own/prepare_sound.ts';
import { planSource } from '../../ui/src/export/export_plan.ts';
import { stageSource } from '../../ui/src/export/export_request.ts';
import { renderTrack } from '../../ui/src/export/track_render.ts';
import { practiceOff } from '../../ui/src/store/practice_store.ts';
import { tapOutput, type AudioTap } from '../../ui/e2e/harness/audio_tap.ts';

const engine = new SoundEngine();
let tap: AudioTap;
const sleep = (ms: number) => new Promise((r) => setTimeout(r, ms));
const BPM = 120;
const BEAT = 60 / BPM;
/** C3, A4 and C6: below, at and above the recording's root. */
const NOTES = [5, 14, 20];
const BEATS = 8;
/** -60 dBFS: above what is left of a strike's ring when the next begins, below its first sample. */
const QUIET = 1e-3;

/** 120 ms of silence, then a 220 Hz tone with a harmonic rising over 20 ms and dying away, 4 s in all, 16-bit stereo. */
function recordingWav(rate: number, seconds = 4): ArrayBuffer {
  const lead = Math.round(0.12 * rate);
  const frames = lead + Math.round(seconds * rate);
  const bytes = new ArrayBuffer(44 + frames * 4);
  const v = new DataView(bytes);
  const text = (at: number, s: string) => [...s].forEach((c, i) => v.setUint8(at + i, c.charCodeAt(0)));
  text(0, 'RIFF');
  v.setUint32(4, 36 + frames * 4, true);
  text(8, 'WAVEfmt ');
  v.setUint32(16, 16, true);
  v.setUint16(20, 1, true);
  v.setUint16(22, 2, true);
  v.setUint32(24, rate, true);
  v.setUint32(28, rate * 4, true);
  v.setUint16(32, 4, true);
  v.setUint16(34, 16, true);
  text(36, 'data');
  v.setUint32(40, frames * 4, true);
  for (let i = lead; i < frames; i++) {
    const t = (i - lead) / rate;
    const phase = 2 * Math.PI * 220 * t;
    const x =
      0.5 * Math.min(1, t / 0.02) * Math.exp(-t / 0.03) * (Math.sin(phase) + 0.3 * Math.sin(2 * phase));
    const s = Math.round(x * 32767);
    v.setInt16(44 + i * 4, s, true);
    v.setInt16(46 + i * 4, s, true);
  }
  return bytes;
}

async function prepared(ctx: BaseAudioContext, rate: number): Promise<OwnRecording> {
  const result = await decodeSound(ctx, recordingWav(rate), 'estimate');
  if (!result.ok) throw new Error(`the bench's recording was refused: ${result.problem}`);
  return result.value;
}

/**
 * Frames from each beat to where its strike begins: the first sample above -60 dBFS. The sound
 * dies away within a beat (to about -90 dBFS at C3, the slowest), so every strike starts from
 * quiet and the first sample of its attack is that crossing.
 */
function strikeErrors(x: Float32Array, beats: number[], reach: number): number[] {
  return beats.map((at) => {
    for (let n = Math.max(0, Math.floor(at - reach)); n < at + reach && n < x.length; n++) {
      if (Math.abs(x[n]!) > QUIET) return n - at;
    }
    return NaN;
  });
}

/** Samples from each beat to its onset in an exported track, per note. */
async function exported(rate: number): Promise<{ note: string; errors: number[] }[]> {
  const base = new OfflineAudioContext(1, 1, rate);
  const sound: OwnSound = { id: 'bench', name: 'bench', recording: await prepared(base, rate) };
  const out: { note: string; errors: number[] }[] = [];
  for (const note of NOTES) {
    const settings = { musical: false, measure: 4, accent: 'off' as const };
    const source = {
      ...stageSource({
        entries: [
          { x: 0.5, length: 0.4, material: 0, note, bpm: BPM, seq: 1, playing: true, sound: 'bench' },
        ],
        settings,
        practice: practiceOff(),
      }),
      own: [sound],
    };
    const planned = await planSource(source, { seconds: BEATS * BEAT }, rate);
    if (!planned.ok) throw new Error(planned.message);
    const track = new Float32Array(planned.plan.frames);
    for await (const chunk of renderTrack(planned.plan)) track.set(chunk.channels[0]!, chunk.from);
    const beats = Array.from({ length: BEATS }, (_, k) => k * BEAT * rate);
    out.push({ note: pitchGrid[note]!.names.en, errors: strikeErrors(track, beats, 0.05 * rate) });
  }
  return out;
}

/** Ms from each beat to its onset in the page's recorded output, per note. */
async function live(): Promise<{ note: string; errors: number[] }[]> {
  const rate = engine.ctx.sampleRate;
  engine.setOwnSounds([{ id: 'bench', name: 'bench', recording: await prepared(engine.ctx, rate) }]);
  const out: { note: string; errors: number[] }[] = [];
  for (const note of NOTES) {
    const start = engine.now() + 0.2;
    const schedule = new WasmSchedule(BPM, start, 4);
    const times: number[] = [];
    const logged: BeatSchedule = {
      beat_duration: schedule.beat_duration,
      beats_until(h: number) {
        const beats = schedule.beats_until(h);
        for (let i = 0; i < beats.length; i += 2) times.push(beats[i]!);
        return beats;
      },
    };
    engine.setAccent('off');
    engine.register(logged, { material: OWN_FIRST, fundamental: pitchGrid[note]!.frequency, intervals: [] });
    while (times.length < BEATS) await sleep(20);
    engine.unregister(logged);
    schedule.free();
    await sleep((times[BEATS - 1]! - engine.now() + 1) * 1000);
    const { startFrame, samples } = await tap.read();
    const beats = times.slice(0, BEATS).map((t) => t * rate - startFrame);
    const errors = strikeErrors(samples, beats, 0.05 * rate);
    out.push({ note: pitchGrid[note]!.names.en, errors: errors.map((f) => (f / rate) * 1000) });
    await sleep(1500);
  }
  return out;
}

/** Median ms to decode a 4 s WAV alone, and to decode and prepare it as an own sound. */
async function prepareTime(rate: number, runs = 7): Promise<{ decode: number; prepare: number }> {
  const ctx = new OfflineAudioContext(1, 1, rate);
  const median = (xs: number[]) => xs.sort((a, b) => a - b)[Math.floor(xs.length / 2)]!;
  const decode: number[] = [];
  const prepare: number[] = [];
  for (let i = 0; i < runs; i++) {
    let t = performance.now();
    await ctx.decodeAudioData(recordingWav(rate));
    decode.push(performance.now() - t);
    t = performance.now();
    await prepared(ctx, rate);
    prepare.push(performance.now() - t);
  }
  return { decode: median(decode), prepare: median(prepare) };
}

/** Bytes of twelve own sounds at `rate` (stored samples and the engine's buffers) beside the built-ins. */
async function memory(rate: number): Promise<{ own: number; builtIn: number }> {
  const ctx = new OfflineAudioContext(1, 1, rate);
  const recording = await prepared(ctx, rate);
  const sounds: OwnSound[] = Array.from({ length: 12 }, (_, k) => ({
    id: `s${k}`,
    name: `s${k}`,
    recording: { ...recording, samples: recording.samples.slice() },
  }));
  const e = new SoundEngine({ context: ctx, output: null });
  e.setOwnSounds(sounds);
  const buffers = e.buffers.slice(OWN_FIRST).filter((b): b is AudioBuffer => b !== null);
  const own =
    sounds.reduce((n, s) => n + s.recording.samples.byteLength, 0) +
    buffers.reduce((n, b) => n + renderingBytes(b), 0);
  const builtIn = (await decodeRecordings(ctx)).reduce((n, b) => n + (b ? renderingBytes(b) : 0), 0);
  e.dispose();
  return { own, builtIn };
}

(window as any).__bench = {
  async start() {
    await initCore();
    await engine.resume();
    tap = await tapOutput(engine.ctx, engine.master);
  },
  exported,
  live,
  prepareTime,
  memory,
  sampleRate: () => engine.ctx.sampleRate,
};
