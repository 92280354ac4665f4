// The recorded host test's retake rule, on takes made here: host_audio.sh --replay judges them as
// it judges recordings of the real program. One take whose later beats are off their grid while
// its beat 0 held is taken again, once in the whole run, and the retake is printed with its
// figures; a take whose beat 0 missed is never taken again, nor is a retake.
//   node host_audio_retakes.mjs
// Exit 0 when every case ends as the rule says, 1 otherwise.
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { spawnSync } from 'node:child_process';

const RATE = 48000;
const here = new URL('.', import.meta.url).pathname;

/**
 * One take as the recorder writes it (mono float32): ten beats a second apart, every fourth
 * accented, each a struck tone decaying in 50 ms. `late` moves beats by seconds; a beat moved by
 * null is not heard.
 */
function take(late = {}) {
  const x = new Float32Array(11 * RATE);
  for (let k = 0; k < 10; k++) {
    if (late[k] === null) continue;
    const at = Math.round((0.5 + k + (late[k] ?? 0)) * RATE);
    const level = k % 4 === 0 ? 0.8 : 0.4;
    for (let n = 0; n < 0.3 * RATE; n++)
      x[at + n] = level * Math.exp(-n / (0.05 * RATE)) * Math.cos((2 * Math.PI * 440 * n) / RATE);
  }
  return Buffer.from(x.buffer);
}

const clean = take();
/** The machine stalled mid-take: beat 6 sounded 10 ms late, off the grid of the later beats. */
const stalled = take({ 6: 0.01 });
/** Beat 0 10 ms late in a stalled take: the fault the test guards, never excused. */
const lateZero = take({ 0: 0.01, 6: 0.01 });
/** Beat 0 lost in a stalled take. */
const lostZero = take({ 0: null, 6: 0.01 });

// Each case: the takes there are (release-take), the exit, how many retakes are printed.
const cases = [
  { name: 'clean takes pass as they are', takes: { '1-1': clean, '2-1': clean }, exit: 0, retakes: 0 },
  {
    name: 'a stalled take is taken again once',
    takes: { '1-1': stalled, '1-2': clean, '2-1': clean },
    exit: 0,
    retakes: 1,
  },
  {
    name: 'a second stalled take fails',
    takes: { '1-1': stalled, '1-2': clean, '2-1': stalled, '2-2': clean },
    exit: 1,
    retakes: 1,
  },
  {
    name: 'a stalled retake fails',
    takes: { '1-1': stalled, '1-2': stalled, '2-1': clean },
    exit: 1,
    retakes: 1,
  },
  {
    name: 'a late beat 0 is never taken again',
    takes: { '1-1': lateZero, '1-2': clean, '2-1': clean },
    exit: 1,
    retakes: 0,
  },
  {
    name: 'a lost beat 0 is never taken again',
    takes: { '1-1': lostZero, '1-2': clean, '2-1': clean },
    exit: 1,
    retakes: 0,
  },
];

let failed = 0;
for (const c of cases) {
  const folder = mkdtempSync(join(tmpdir(), 'pendalo-takes-'));
  for (const [name, bytes] of Object.entries(c.takes)) writeFileSync(join(folder, `take${name}.raw`), bytes);
  const run = spawnSync('bash', [join(here, 'host_audio.sh'), '--replay', folder, '2'], {
    encoding: 'utf8',
  });
  rmSync(folder, { recursive: true, force: true });
  const retakes = run.stdout.split('\n').filter((l) => /^retake: .*\d+ beats .* ms apart/.test(l));
  const exit = run.status === 0 ? 0 : run.status;
  const ok = exit === c.exit && retakes.length === c.retakes;
  if (!ok) failed++;
  console.log(`${ok ? 'ok' : 'FAIL'}: ${c.name}: exit ${exit}, ${retakes.length} retakes printed`);
  if (!ok) console.log(run.stdout.replace(/^/gm, '  | '));
}
process.exit(failed > 0 ? 1 : 0);
