// The loud cases of the master's output and the lone beats that must pass it untouched, rendered
// offline in the page exactly as the engine plays them: every note into the master at 0.8, then
// either straight to the output (as before the limiter) or through the master bus.

import * as sound from '../../../src/sound/index.ts';

const RATE = 44100;
const SECONDS = 2.5;
const AT = 0.1;
const { Material } = sound;
const hz = (tone: number) => sound.pitchGrid[tone]!.frequency;

/** One pendulum's beat: what it sounds, at which tempo; every beat of a case strikes at once. */
interface Beat {
  tone: sound.SoundTone;
  bpm: number;
  accented: boolean;
}

const beat = (
  material: number,
  fundamental: number,
  intervals: number[],
  bpm = 60,
  accented = true,
): Beat => ({
  tone: { material, fundamental, intervals },
  bpm,
  accented,
});

const POWER = [0, 7, 12];
const MAJOR = [0, 4, 7];

/** A fixed pseudo-random scene of twelve pendulums: any material, chord, note and tempo. */
function scene(seed: number): Beat[] {
  let s = seed;
  const next = () => (s = (s * 16807) % 2147483647) / 2147483647;
  const chords = sound.voicings.map((v) => [...v.intervals]);
  return Array.from({ length: 12 }, () =>
    beat(
      Math.floor(next() * 12),
      hz(Math.floor(next() * 26)),
      chords[Math.floor(next() * chords.length)]!,
      1 + Math.floor(next() * 300),
    ),
  );
}

/** The cases of the table, in its order, then scenes of twelve. */
export const LOUD_CASES: Record<string, Beat[]> = {
  'twelve Gongs, a Power chord each, on capped pitches': Array.from({ length: 12 }, (_, i) =>
    beat(Material.Gong, hz(13 + i), POWER, 20 + i),
  ),
  'twelve accented Organ triads on C2..D4': Array.from({ length: 12 }, (_, i) =>
    beat(Material.Organ, hz(i), MAJOR, 60 + 20 * i),
  ),
  "the pendulum wave's eight Bells, accented": [3, 7, 10, 13, 16, 18, 20, 22].map((tone, i) =>
    beat(Material.Bell, hz(tone), [], 30 * (i + 1)),
  ),
  'two Wood pendulums on one note, accented': [
    beat(Material.Wood, 523.25, []),
    beat(Material.Wood, 523.25, []),
  ],
  'one accented Deep Bell Power chord on a capped pitch': [beat(Material.DeepBell, hz(10), POWER)],
  'one accented Marimba Power chord on a capped pitch': [beat(Material.Marimba, hz(16), POWER)],
  'twelve pendulums of any kind, scene 1': scene(11),
  'twelve pendulums of any kind, scene 2': scene(2027),
  'twelve pendulums of any kind, scene 3': scene(90210),
};

let decoded: Promise<sound.Recordings> | undefined;
const recordings = () => (decoded ??= sound.decodeRecordings(new OfflineAudioContext(1, 1, RATE)));

export type Route = 'direct' | 'limiter' | 'soft';

/** Renders beats struck together through the chosen route; the output and the route's delay in frames. */
export async function renderBeats(
  beats: Beat[],
  route: Route,
  accent: sound.AccentStyle = 'soft',
): Promise<{ channels: Float32Array[]; delay: number }> {
  const buffers = await recordings();
  const ctx = new OfflineAudioContext(2, Math.ceil(SECONDS * RATE), RATE);
  const master = ctx.createGain();
  master.gain.value = sound.MASTER_LEVEL;
  if (route === 'direct') master.connect(ctx.destination);
  else {
    const inPlace = await sound.connectMaster(master, { limiter: route === 'limiter' }).ready;
    if (inPlace !== (route === 'limiter')) throw new Error(`the limiter is ${inPlace ? '' : 'not '}in place`);
  }
  // One noise burst for both routes, so they can be compared sample by sample.
  const noise = sound.createNoise(ctx, () => 0.5);
  const bus: sound.VoiceBus = { ctx, master, noise, buffers };
  for (const { tone, bpm, accented } of beats) {
    const notes = sound.beatNotes(tone, accented, accent, sound.ringLength(60 / bpm));
    for (const f of notes.frequencies)
      sound.playVoice(bus, AT, notes.strong, notes.material, f, notes.ringLength, notes.gain);
  }
  const out = await ctx.startRendering();
  return {
    channels: [out.getChannelData(0), out.getChannelData(1)],
    delay: Math.round(sound.masterLatency(ctx) * RATE),
  };
}

const peakOf = (channels: Float32Array[]) =>
  channels.reduce((m, c) => c.reduce((p, v) => Math.max(p, Math.abs(v)), m), 0);

/** Peak of each loud case on a route. */
export async function loudPeaks(route: Route): Promise<Record<string, number>> {
  const peaks: Record<string, number> = {};
  for (const [name, beats] of Object.entries(LOUD_CASES))
    peaks[name] = peakOf((await renderBeats(beats, route)).channels);
  return peaks;
}

export interface LoneBeat {
  material: number;
  /** Peak before the limiter, linear. */
  before: number;
  /** Change of the peak in dB, and the correlation with the beat as it was, delay removed. */
  levelDb: number;
  correlation: number;
}

/** A lone weak beat of every material on C4, as it was and through `route`. */
export async function loneBeats(route: Exclude<Route, 'direct'>): Promise<LoneBeat[]> {
  const results: LoneBeat[] = [];
  for (let material = 0; material < 12; material++) {
    const lone = [beat(material, hz(13), [], 60, false)];
    const was = (await renderBeats(lone, 'direct')).channels;
    const { channels: now, delay } = await renderBeats(lone, route);
    let xx = 0;
    let yy = 0;
    let xy = 0;
    for (let c = 0; c < 2; c++)
      for (let i = 0; i + delay < now[c]!.length; i++) {
        const x = was[c]![i]!;
        const y = now[c]![i + delay]!;
        xx += x * x;
        yy += y * y;
        xy += x * y;
      }
    results.push({
      material,
      before: peakOf(was),
      levelDb: 20 * Math.log10(peakOf(now) / peakOf(was)),
      correlation: xy / Math.sqrt(xx * yy),
    });
  }
  return results;
}
