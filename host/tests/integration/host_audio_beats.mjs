// Judges one recording of a fresh release (mono float32 raw): finds the beats' onsets, fits the
// grid of the later beats, and checks beat 0 and beat 1 against it.
//   node host_audio_beats.mjs <take.raw> <sample rate>
// Prints one line of figures; exits 1 with the reason when a check fails, 2 when the later beats
// are off their own grid while beat 0 sounded whole, with the accents in place: the take then
// says nothing about beat 1, and may be taken again. A lost, faint or late beat 0 fails however
// the later beats fell: it is the very fault this test guards.
import { readFileSync } from 'node:fs';

const TOLERANCE = 0.003;
/** A beat at least this share of the level of the later beats of its kind counts as whole. */
const WHOLE = 0.8;

const [file, rateText] = process.argv.slice(2);
const rate = Number(rateText);
const bytes = readFileSync(file);
const x = new Float32Array(bytes.buffer, bytes.byteOffset, Math.floor(bytes.length / 4));

function peak(from, to) {
  let p = 0;
  for (let k = Math.max(0, from); k < Math.min(x.length, to); k++) p = Math.max(p, Math.abs(x[k]));
  return p;
}

/** Onsets: a sharp break from a straight line where the next 20 ms outgrow the last 20 ms. */
function findOnsets() {
  const span = Math.round(0.02 * rate);
  const found = [];
  for (let k = 2; k < x.length; k++) {
    if (Math.abs(x[k] - 2 * x[k - 1] + x[k - 2]) <= 0.001) continue;
    const after = peak(k, k + span);
    if (after > 2 * peak(k - span, k) + 0.005) {
      found.push({ time: k / rate, level: after });
      k += Math.round(0.12 * rate); // tempo is at most 300 bpm: beats lie 0.2 s apart or more
    }
  }
  return found;
}

/** Below this share of the loudest onset, an onset is an output's click, not a beat. */
const CLICK = 0.1;

function judge() {
  const found = findOnsets();
  const loudest = Math.max(0, ...found.map((o) => o.level));
  // A beat that sounds this faint fails all the same: its place on the grid goes to the next.
  const onsets = found.filter((o) => o.level >= CLICK * loudest);
  if (onsets.length < 9) return { ok: false, line: `only ${onsets.length} onsets heard`, offGrid: false };
  // The grid of the later beats, by least squares over beats 2..n.
  const later = onsets.slice(2);
  const ks = later.map((_, i) => i + 2);
  const mk = ks.reduce((a, b) => a + b, 0) / ks.length;
  const mt = later.reduce((a, o) => a + o.time, 0) / later.length;
  let sxy = 0;
  let sxx = 0;
  for (let i = 0; i < later.length; i++) {
    sxy += (ks[i] - mk) * (later[i].time - mt);
    sxx += (ks[i] - mk) ** 2;
  }
  const beat = sxy / sxx;
  const origin = mt - beat * mk;
  const error = (k) => onsets[k].time - (origin + k * beat);
  const worstLater = Math.max(...ks.map((k) => Math.abs(error(k))));
  // Bars of four outside musical mode: beats 0, 4, 8 are accented.
  const level = (accented) => {
    const levels = ks.filter((k) => (k % 4 === 0) === accented).map((k) => onsets[k].level);
    return levels.sort((a, b) => a - b)[Math.floor(levels.length / 2)];
  };
  // Accented beats sound louder (the default accent), so a missing beat 0 shows as accents
  // off the beats counted 4, 8, ... from the first onset.
  const accentsInPlace = level(true) > 1.2 * level(false);
  const share0 = onsets[0].level / level(true);
  const share1 = onsets[1].level / level(false);
  const ms = (s) => (s * 1000).toFixed(2);
  const line =
    `${onsets.length} beats ${ms(beat)} ms apart (later beats within ${ms(worstLater)} ms of their grid); ` +
    `beat 0 ${ms(error(0))} ms at ${(share0 * 100).toFixed(0)} % of the later accents, ` +
    `beat 1 ${ms(error(1))} ms at ${(share1 * 100).toFixed(0)} % of the later weak beats` +
    (accentsInPlace ? '' : '; the accents are not on beats 4, 8, ...: beat 0 was not heard');
  const ok =
    accentsInPlace &&
    worstLater <= TOLERANCE &&
    Math.abs(error(0)) <= TOLERANCE &&
    Math.abs(error(1)) <= TOLERANCE &&
    share0 >= WHOLE &&
    share1 >= WHOLE;
  const beatZeroHeld = accentsInPlace && Math.abs(error(0)) <= TOLERANCE && share0 >= WHOLE;
  return { ok, line, offGrid: worstLater > TOLERANCE && beatZeroHeld };
}

const { ok, line, offGrid } = judge();
console.log(line);
process.exit(ok ? 0 : offGrid ? 2 : 1);
