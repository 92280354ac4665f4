// The four voice recipes. Every note builds fresh sources and gain stages, starts them at the
// strike time and gives them a fixed stop time, so nothing is tracked or released afterwards.
// All times are seconds on the audio clock; `gain` is the chord gain (1 for a single note).

import { clamp } from '../shared/numbers.ts';
import { exponentialTo, finite, linearTo, playBetween, setAt } from './automation.ts';
import { isOwnMaterial, recordingRate } from './own/own_voice.ts';
import { sampleTable, slowedPastOctave } from './sample_table.ts';
import { DEFAULT_ATTACK, SILENCE_FLOOR, voiceModel } from './voice_models.ts';

/** What the recipes play into: the engine satisfies it, and so does a test's offline graph. */
export interface VoiceBus {
  readonly ctx: BaseAudioContext;
  /** Every voice ends here. */
  readonly master: AudioNode;
  /** The shared noise burst (createNoise). */
  readonly noise: AudioBuffer;
  /** Decoded recordings by material; a missing entry sounds through the partials model. */
  readonly buffers: readonly (AudioBuffer | null | undefined)[];
  /** Told of every source a note starts, so a beat not yet heard can be called off. */
  started?(source: AudioScheduledSourceNode): void;
}

function play(bus: VoiceBus, source: AudioScheduledSourceNode, start: number, stop: number): void {
  playBetween(source, start, stop);
  bus.started?.(source);
}

/** Strength of a strike, weak and strong, before the chord gain. */
export const SAMPLE_PEAK = { weak: 0.6, strong: 0.95 } as const;
export const SAMPLE_BURST = { weak: 0.14, strong: 0.22, cutoff: 1400 } as const;
export const GLASS_PEAK = { weak: 0.32, strong: 0.5 } as const;
export const WEAK_PARTIAL = 0.68;
export const WEAK_STRIKE = 0.7;

/** Glass: (frequency multiple, relative level); the second tone beats slowly against the first. */
const GLASS_TONES: readonly (readonly [number, number])[] = [
  [1, 1],
  [1.004, 0.6],
  [2, 0.12],
  [2.76, 0.05],
];
const GLASS_RISE = 0.02;
const GLASS_LENGTH = { min: 0.6, max: 2.2 } as const;
/** Sources outlive their envelopes by this much, so the fall ends before the cut. */
export const TAIL = 0.05;
const STRIKE_FALL = 0.016;
export const STRIKE_STOP = 0.025;

/**
 * Sets an oscillator's frequency at `time`, and from the clock's zero: Chromium runs an oscillator
 * started within a render quantum at the param's earlier value (440 Hz by default) up to the end
 * of that quantum, a chirp of up to 128 frames and a phase that differs beat to beat.
 */
function tuneAt(osc: OscillatorNode, frequency: number, time: number): void {
  setAt(osc.frequency, frequency, 0);
  setAt(osc.frequency, frequency, time);
}

function gainStage(bus: VoiceBus): GainNode {
  const stage = bus.ctx.createGain();
  stage.connect(bus.master);
  return stage;
}

/** The recording a material plays, when it has one and it decoded: a shipped one or an own sound. */
export function recordingOf(bus: Pick<VoiceBus, 'buffers'>, material: number): AudioBuffer | undefined {
  return (sampleTable[material] || isOwnMaterial(material) ? bus.buffers[material] : undefined) ?? undefined;
}

/** Chooses the recipe: the recording when decoded, else Glass's own, else the partials. */
export function playVoice(
  bus: VoiceBus,
  time: number,
  strong: boolean,
  material: number,
  frequency: number,
  ringLength: number,
  gain: number,
): void {
  // A note without a usable pitch, time or level is not played at all, burst included.
  if (!finite(time, frequency, gain)) return;
  const recording = recordingOf(bus, material);
  if (recording) playSample(bus, recording, time, strong, material, frequency, ringLength, gain);
  else if (voiceModel(material).glass) playGlass(bus, time, strong, frequency, ringLength, gain);
  else playSynth(bus, time, strong, material, frequency, gain);
}

/** Seconds Glass rings for a given ring length. */
export function glassLength(ringLength: number): number {
  return clamp(ringLength, GLASS_LENGTH.min, GLASS_LENGTH.max);
}

/**
 * Seconds from the strike to the last stop time of the note playVoice builds: how long a
 * rendering of the note must be to hold all of it.
 */
export function voiceLength(bus: Pick<VoiceBus, 'buffers'>, material: number, ringLength: number): number {
  if (recordingOf(bus, material)) return ringLength + TAIL;
  const model = voiceModel(material);
  if (model.glass) return glassLength(ringLength) + TAIL;
  return Math.max(STRIKE_STOP, ...model.partials.map((p) => p.decay + TAIL));
}

export function playSample(
  bus: VoiceBus,
  recording: AudioBuffer,
  time: number,
  strong: boolean,
  material: number,
  frequency: number,
  ringLength: number,
  gain: number,
): void {
  const rate = recordingRate(material, recording, frequency);
  const peak = samplePeak(strong, gain);
  if (!finite(time, frequency, rate, peak, ringLength)) return;
  const source = bus.ctx.createBufferSource();
  source.buffer = recording;
  source.playbackRate.value = rate;
  const stage = gainStage(bus);
  source.connect(stage);
  sampleEnvelope(stage.gain, peak, time, ringLength);
  play(bus, source, time, time + ringLength + TAIL);
  if (slowedPastOctave(rate)) sampleBurst(bus, time, strong, gain);
}

/** A recording's level: held at `peak` for a quarter of the ring, then falling to the floor at its end. */
export function sampleEnvelope(gain: AudioParam, peak: number, time: number, ringLength: number): void {
  setAt(gain, peak, time);
  setAt(gain, peak, time + Math.max(0.01, ringLength * 0.25));
  exponentialTo(gain, SILENCE_FLOOR, time + ringLength);
}

/** A recording's peak level for a strike of this strength, in a chord of this gain. */
export function samplePeak(strong: boolean, gain: number): number {
  return (strong ? SAMPLE_PEAK.strong : SAMPLE_PEAK.weak) * gain;
}

/** The burst that gives a recording slowed past an octave its attack back. */
export function sampleBurst(bus: VoiceBus, time: number, strong: boolean, gain: number): void {
  strike(bus, time, strong, (strong ? SAMPLE_BURST.strong : SAMPLE_BURST.weak) * gain, SAMPLE_BURST.cutoff);
}

export function playGlass(
  bus: VoiceBus,
  time: number,
  strong: boolean,
  frequency: number,
  ringLength: number,
  gain: number,
): void {
  const peak = (strong ? GLASS_PEAK.strong : GLASS_PEAK.weak) * gain;
  const length = glassLength(ringLength);
  if (!finite(time, frequency, peak, length)) return;
  for (const [multiple, level] of GLASS_TONES) {
    const osc = bus.ctx.createOscillator();
    tuneAt(osc, frequency * multiple, time);
    const stage = gainStage(bus);
    osc.connect(stage);
    setAt(stage.gain, 0, time);
    linearTo(stage.gain, peak * level, time + GLASS_RISE);
    exponentialTo(stage.gain, SILENCE_FLOOR, time + length);
    play(bus, osc, time, time + length + TAIL);
  }
}

/** The partials model of a material; each partial rings for its own decay, whatever the tempo. */
export function playSynth(
  bus: VoiceBus,
  time: number,
  strong: boolean,
  material: number,
  frequency: number,
  gain: number,
): void {
  const model = voiceModel(material);
  const attack = model.attack ?? DEFAULT_ATTACK;
  const strength = strong ? 1 : WEAK_PARTIAL;
  for (const partial of model.partials) {
    ring(bus, time, frequency * partial.ratio, partial.level * strength * gain, partial.decay, attack);
  }
  strike(bus, time, strong, model.strikeLevel * gain, model.strikeCutoff);
}

/** One sine partial: a linear rise over `attack`, then an exponential fall to the floor. */
export function ring(
  bus: VoiceBus,
  time: number,
  frequency: number,
  peak: number,
  decay: number,
  attack: number,
): void {
  if (!finite(time, frequency, peak, decay, attack)) return;
  const osc = bus.ctx.createOscillator();
  tuneAt(osc, frequency, time);
  const stage = gainStage(bus);
  osc.connect(stage);
  setAt(stage.gain, 0, time);
  linearTo(stage.gain, peak, time + attack);
  exponentialTo(stage.gain, SILENCE_FLOOR, time + Math.max(decay, attack + 0.05));
  play(bus, osc, time, time + decay + TAIL);
}

/** The noise burst: the shared 10 ms of noise through a high-pass at `cutoff`. */
export function strike(bus: VoiceBus, time: number, strong: boolean, level: number, cutoff: number): void {
  const peak = strong ? level : level * WEAK_STRIKE;
  if (!finite(time, peak, cutoff)) return;
  const source = bus.ctx.createBufferSource();
  source.buffer = bus.noise;
  const filter = bus.ctx.createBiquadFilter();
  filter.type = 'highpass';
  setAt(filter.frequency, cutoff, time);
  const stage = gainStage(bus);
  source.connect(filter);
  filter.connect(stage);
  setAt(stage.gain, peak, time);
  exponentialTo(stage.gain, SILENCE_FLOOR, time + STRIKE_FALL);
  play(bus, source, time, time + STRIKE_STOP);
}
