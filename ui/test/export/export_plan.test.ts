import { before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { sizeTrack } from '../../src/export/export_plan.ts';
import type { ExportLength, ExportSource } from '../../src/export/export_request.ts';
import { defaultLayout, PlayedTrack } from '../../src/export/played_track.ts';
import { sourceFromSchemeText } from '../../src/export/file_source.ts';
import { writeRoutineFile, writeSchemeFile, type FileScheme } from '../../src/store/scheme_file.ts';
import type { PartLength } from '../../src/store/routine_parts.ts';
import { loadCore } from '../stage/fixtures.ts';
import { trackSounds } from '../../src/export/track_port.ts';
import { soundId } from '../../src/sound/own/sound_id.ts';
import { OWN_FIRST } from '../../src/sound/own/own_voice.ts';

before(loadCore);

const ball = (bpm: number, more: object = {}) => ({
  x: 0.5,
  length: 0.3,
  material: 3,
  bpm,
  note: 10,
  ...more,
});
const scheme = (scene: FileScheme['scene'], musical = false): FileScheme => ({
  name: 'S',
  scene,
  settings: { musical, measure: 4, accent: 'soft' },
  practice: null,
});
const fromText = (text: string): ExportSource => {
  const read = sourceFromSchemeText(text);
  assert.ok(read.ok);
  return read.value;
};
const routine = (lengths: PartLength[], bpm = 120) =>
  fromText(
    writeRoutineFile({
      name: 'R',
      loop: false,
      parts: lengths.map((length) => ({ scheme: scheme([ball(bpm)]), length, tempo: 100 })),
    }),
  );

/** The seconds of the track and the times of its beats, as the export plays it. */
function played(source: ExportSource, length: ExportLength | null): { seconds: number; beats: number[] } {
  const sized = sizeTrack(source, length);
  if (!sized.ok) throw new Error(sized.message);
  const { seconds } = sized.value;
  const track = PlayedTrack.play(sized.value.source, defaultLayout(), 1);
  assert.ok(track.ok);
  const beats: number[] = [];
  while (track.value.reached < seconds) beats.push(...track.value.next().map((b) => b.time));
  track.value.close();
  return { seconds, beats: beats.filter((t) => t < seconds - 1e-9).sort((a, b) => a - b) };
}

describe('a source sized and played as the export plays it', () => {
  test('a scheme plays every ball, as Open starts them: its resting ball too', () => {
    const file = writeSchemeFile(scheme([ball(120, { seq: 1, playing: true }), ball(60, { seq: 2 })]));
    const { seconds, beats } = played(fromText(file), { seconds: 4 });
    assert.equal(seconds, 4);
    assert.equal(beats.length, 12);
  });

  test("bars are the lead ball's own bars: a 3-beat pattern at 120 bpm lasts 1.5 s a bar", () => {
    const file = writeSchemeFile(scheme([ball(120, { accents: [2, 1, 1] })]));
    const { seconds, beats } = played(fromText(file), { bars: 4 });
    assert.equal(seconds, 6);
    assert.equal(beats.length, 12);
    const five = writeSchemeFile(scheme([ball(120, { accents: [2, 1, 1, 1, 1] })], true));
    assert.equal(played(fromText(five), { bars: 2 }).seconds, 5);
  });

  test('bars mean whole bars for a scheme and a routine alike, and a routine too long is told so', () => {
    const single = fromText(writeSchemeFile(scheme([ball(120)])));
    const open = routine([{ kind: 'open' }]);
    for (const source of [single, open]) {
      assert.equal(played(source, { bars: 3 }).seconds, 6, source.kind);
      const refused = sizeTrack(source, { bars: 2.5 });
      assert.deepEqual(
        refused,
        { ok: false, message: 'give the length in whole bars, 1 to 999' },
        source.kind,
      );
    }
    const long = routine([
      { kind: 'minutes', minutes: 200 },
      { kind: 'minutes', minutes: 200 },
    ]);
    assert.deepEqual(sizeTrack(long, null), { ok: false, message: 'the track would be longer than 4 hours' });
  });
});

test("a file's own sounds are what its balls strike in the export; without them, their material", () => {
  const samples = new Float32Array(480).map((_, i) => Math.sin(i) * 0.5);
  const id = soundId(48_000, samples);
  const sound = { id, name: 'Pipe', recording: { rate: 48_000, samples, root: null } };
  const pipes = scheme([ball(120, { sound: id })]);
  const strikes = (text: string) => trackSounds(fromText(text).own).port.ownMaterial!;
  assert.equal(strikes(writeSchemeFile(pipes, [sound]))(id), OWN_FIRST);
  assert.equal(strikes(writeSchemeFile(pipes))(id), null);
});
