// A row's live strikes set against its file's: both aligned on their first strike, paired in
// order (by time, then by note), each pair's offset in samples of the file's rate and whether
// they strike the same notes.

import type { Page } from 'playwright-core';
import type { Played } from './live_side.ts';
import type { Row } from './rows.ts';

export interface Compared {
  readonly live: number;
  readonly file: number;
  /** Pairs whose notes differ. */
  readonly otherNotes: number;
  /** The largest offset of a pair, in samples; null when nothing is paired. */
  readonly worst: number | null;
  /** Seconds of the file, and from the first live strike to the routine's closing line. */
  readonly fileSeconds: number;
  readonly liveSeconds: number | null;
  readonly lateBeats: number;
}

type Notes = { frequencies: number[]; strong: boolean; gain: number; material: number; ringLength: number };
const key = (n: Notes) =>
  `${n.material}:${n.frequencies.map((f) => f.toFixed(6)).join(',')}:${n.strong}:${n.gain}:${n.ringLength}`;

/** The file's strikes of `row` at the live run's rate and seed, and the comparison. */
export async function compareRow(page: Page, row: Row, live: Played): Promise<Compared> {
  const { kind, name, length } = row.file;
  const file = await page.evaluate(
    ([s, k, n, l, r, seed]) => (window as any).__fileStrikes.fileStrikes(s, k, n, l, r, seed),
    [row.storage, kind, name, length, live.rate, live.seed] as const,
  );
  const liveNotes: Notes[] = await page.evaluate(
    (s) => (window as any).__fileStrikes.notesOf(s),
    live.strikes,
  );
  const first = live.strikes[0]?.at ?? 0;
  const fileEnd = file.seconds * live.rate;
  const livePlaced = live.strikes
    .map((s, i) => ({ frame: (s.at - first) * live.rate, notes: liveNotes[i]! }))
    .filter((s) => s.frame < fileEnd - 1e-6);
  const filePlaced = (file.strikes as { frame: number; notes: Notes }[]).map((s) => ({
    frame: s.frame,
    notes: s.notes,
  }));
  const order = (a: { frame: number; notes: Notes }, b: { frame: number; notes: Notes }) =>
    Math.round(a.frame) - Math.round(b.frame) || key(a.notes).localeCompare(key(b.notes));
  livePlaced.sort(order);
  filePlaced.sort(order);
  let worst: number | null = null;
  let otherNotes = 0;
  for (let i = 0; i < Math.min(livePlaced.length, filePlaced.length); i++) {
    const [a, b] = [livePlaced[i]!, filePlaced[i]!];
    const offset = Math.abs(a.frame - b.frame);
    worst = worst === null ? offset : Math.max(worst, offset);
    if (key(a.notes) !== key(b.notes)) otherNotes++;
  }
  return {
    live: livePlaced.length,
    file: filePlaced.length,
    otherNotes,
    worst,
    fileSeconds: file.seconds,
    liveSeconds: live.length,
    lateBeats: live.lateBeats,
  };
}
