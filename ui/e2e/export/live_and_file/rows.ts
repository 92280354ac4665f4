// The sources a live stage and an exported file are set side by side on: each a store as the
// page reads it, what the player does (Open a scheme, Play a routine) and the length asked of
// the export. Where the export is asked for bars, the live side plays a routine of one part of
// that many bars: what a scheme's bars are is where such a part ends.

import type { ExportLength } from '../../../src/export/export_request.ts';

export interface Row {
  readonly name: string;
  /** The page's store before it boots. */
  readonly storage: Record<string, string>;
  /** Played live: the scheme Open plays, or the routine Play plays. */
  readonly live: { readonly kind: 'scheme' | 'routine'; readonly name: string; readonly seconds?: number };
  /** Exported: the scheme or routine, and the length asked. */
  readonly file: {
    readonly kind: 'scheme' | 'routine';
    readonly name: string;
    readonly length: ExportLength | null;
  };
}

type Ball = Record<string, unknown>;
const ball = (bpm: number, note: number, more: Ball = {}): Ball => ({
  x: 0.5,
  length: 0.3,
  material: 5,
  bpm,
  note,
  ...more,
});
const settings = (musical: boolean, measure = 4) => ({ musical, measure, accent: 'soft' });
const off = { countIn: 0, trainer: { on: false }, gap: { on: false }, timer: { minutes: 0 } };
const scheme = (name: string, balls: Ball[], more: Ball = {}) => ({
  name,
  presets: [],
  balls,
  savedAt: 1,
  settings: settings(false),
  practice: off,
  ...more,
});

function store(schemes: object[], routines: object[] = []): Record<string, string> {
  return {
    'metronome.scene.v1': '[]',
    'metronome.practice.v1': JSON.stringify(off),
    'metronome.configs.v1': JSON.stringify(schemes),
    'metronome.routines.v1': JSON.stringify(routines),
  };
}

/** A scheme played live as a routine's one part of `bars` bars, and exported with `--bars`. */
function inBars(name: string, s: object, bars: number): Row {
  return {
    name,
    storage: store([s], [{ name: 'bars', parts: [{ scheme: 'S', bars }], loop: false }]),
    live: { kind: 'routine', name: 'bars' },
    file: { kind: 'scheme', name: 'S', length: { bars } },
  };
}

/** A scheme opened live for `seconds`, and exported for as long. */
function inSeconds(name: string, s: object, seconds: number): Row {
  return {
    name,
    storage: store([s]),
    live: { kind: 'scheme', name: 'S', seconds },
    file: { kind: 'scheme', name: 'S', length: { seconds } },
  };
}

const trainer = (unit: string, every: number) => ({
  ...off,
  trainer: { on: true, step: 20, every, unit, target: 240 },
});

export const rows: readonly Row[] = [
  inSeconds(
    'a scheme with a resting ball, 4 s',
    scheme('S', [ball(120, 12, { seq: 1, playing: true }), ball(60, 7, { seq: 2 })]),
    4,
  ),
  inBars('a 3-beat pattern at 120 bpm, 4 bars', scheme('S', [ball(120, 12, { accents: [3, 1, 1] })]), 4),
  inBars(
    'a 5-beat pattern in 3/4, 2 bars',
    scheme('S', [ball(150, 12, { accents: [3, 1, 2, 1, 1] })], { settings: settings(true, 3) }),
    2,
  ),
  inBars('the trainer in bars, 4 bars', scheme('S', [ball(120, 12)], { practice: trainer('bars', 1) }), 4),
  inSeconds(
    'the trainer in seconds, 5 s',
    scheme('S', [ball(120, 12)], { practice: trainer('seconds', 1) }),
    5,
  ),
  inSeconds(
    'random gaps with a seed, 4 s',
    scheme('S', [ball(180, 12), ball(120, 17, { subdivision: 2 })], {
      practice: { ...off, gap: { on: true, play: 1, mute: 0, random: 40 } },
    }),
    4,
  ),
  {
    name: 'two parts at 100 % and 150 % with a count-in',
    storage: store(
      [
        scheme('A', [ball(120, 12)]),
        scheme('B', [ball(100, 15), ball(50, 9)], { practice: { ...off, countIn: 1 } }),
      ],
      [
        {
          name: 'set',
          parts: [
            { scheme: 'A', bars: 2 },
            { scheme: 'B', bars: 2, tempo: 150 },
          ],
          loop: false,
        },
      ],
    ),
    live: { kind: 'routine', name: 'set' },
    file: { kind: 'routine', name: 'set', length: null },
  },
  inSeconds(
    'twelve balls with subdivisions 2..4, 3 s',
    scheme(
      'S',
      Array.from({ length: 12 }, (_, i) =>
        ball(60 + 15 * i, i * 2, { x: (i + 1) / 13, subdivision: 2 + (i % 3), seq: i + 1 }),
      ),
    ),
    3,
  ),
];
