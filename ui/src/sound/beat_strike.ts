// Striking a beat's rendering. A recording's rendering holds the pitched recording at unit level,
// shared by every pendulum on those notes whatever its tempo and strength; the level and the
// ring's envelope that playSample would give it are applied here, on a gain stage of its own,
// at the same times, so the struck beat sounds as the live one does.

import { finite, setAt } from './automation.ts';
import type { BeatNotes } from './beat_notes.ts';
import { strikeRendered } from './rendered_beats.ts';
import { recordingOf, sampleEnvelope, samplePeak, TAIL, type VoiceBus } from './voices.ts';

export function strikeBeat(
  bus: Pick<VoiceBus, 'ctx' | 'master' | 'buffers'>,
  buffer: AudioBuffer,
  notes: BeatNotes,
  time: number,
): AudioBufferSourceNode | null {
  if (!recordingOf(bus, notes.material)) {
    return strikeRendered(bus, buffer, time);
  }
  const peak = samplePeak(notes.strong, notes.gain);
  const ring = notes.ringLength;
  if (!finite(time, peak, ring)) return null;
  const stage = bus.ctx.createGain();
  stage.connect(bus.master);
  sampleEnvelope(stage.gain, peak, time, ring);
  // Where the live note's source stops.
  setAt(stage.gain, 0, time + ring + TAIL);
  return strikeRendered({ ctx: bus.ctx, master: stage }, buffer, time);
}
