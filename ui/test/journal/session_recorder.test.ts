import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
  IDLE_RECORDER,
  currentSession,
  recordEvent,
  type JournalEvent,
  type PlayedPiece,
} from '../../src/journal/session_recorder.ts';
import { eventsBetween, STILL, type PlayObservation } from '../../src/journal/play_observation.ts';

const T0 = Date.UTC(2026, 11, 14, 18, 0);
/** Minutes after T0, in ms. */
const min = (m: number) => T0 + m * 60_000;

const etude: PlayedPiece = { kind: 'scheme', name: 'Etude', tempo: 90, tools: [] };
const drill: PlayedPiece = { kind: 'routine', name: 'Drill', tempo: 100, tools: ['trainer', 'countIn'] };
const freeScene: PlayedPiece = { kind: 'scene', name: '', tempo: 60, tools: [] };

/** Session as start/end minutes after T0, seconds played, and its pieces in short. */
interface Expected {
  start: number;
  end: number;
  played: number;
  pieces: string[];
}

function run(events: JournalEvent[], lookAt: number): Expected[] {
  let state = IDLE_RECORDER;
  const sessions = [];
  for (const event of events) {
    const step = recordEvent(state, event);
    state = step.state;
    if (step.ended) sessions.push(step.ended);
  }
  const going = currentSession(state, lookAt);
  if (going) sessions.push(going);
  return sessions.map((s) => ({
    start: (s.start - T0) / 60_000,
    end: (s.end - T0) / 60_000,
    played: s.played,
    pieces: s.pieces.map(
      (p) =>
        `${p.kind}:${p.name} ${p.startTempo}->${p.topTempo}` +
        (p.parts.length ? ` [${p.parts.join(',')}]` : '') +
        (p.tools.length ? ` (${p.tools.join(',')})` : ''),
    ),
  }));
}

test('sessions begin with a swing and end after a long stillness or when the window closes', () => {
  const cases: [string, JournalEvent[], number, Expected[]][] = [
    [
      'a scene that never swings makes no session',
      [
        { kind: 'tick', at: min(0) },
        { kind: 'close', at: min(20) },
      ],
      min(20),
      [],
    ],
    [
      'a short pause stays inside the session and is not counted',
      [
        { kind: 'start', at: min(0), piece: etude },
        { kind: 'pause', at: min(10) },
        { kind: 'resume', at: min(13), piece: etude },
        { kind: 'stop', at: min(20) },
        { kind: 'tick', at: min(24) },
      ],
      min(24),
      [{ start: 0, end: 20, played: 17 * 60, pieces: ['scheme:Etude 90->90'] }],
    ],
    [
      'a pause longer than five minutes ends the session where the swinging stopped',
      [
        { kind: 'start', at: min(0), piece: etude },
        { kind: 'pause', at: min(10) },
        { kind: 'tick', at: min(15) },
        { kind: 'tick', at: min(15.1) },
        { kind: 'resume', at: min(40), piece: etude },
        { kind: 'stop', at: min(45) },
      ],
      min(46),
      [
        { start: 0, end: 10, played: 600, pieces: ['scheme:Etude 90->90'] },
        { start: 40, end: 45, played: 300, pieces: ['scheme:Etude 90->90'] },
      ],
    ],
    [
      "a routine's parts and the trainer's tempos are kept in the order reached",
      [
        { kind: 'start', at: min(0), piece: drill },
        { kind: 'part', at: min(0), name: 'Warm-up' },
        { kind: 'tempo', at: min(2), tempo: 105 },
        { kind: 'part', at: min(4), name: 'Fast' },
        { kind: 'tempo', at: min(5), tempo: 112.5 },
        { kind: 'part', at: min(6), name: 'Warm-up' },
        { kind: 'stop', at: min(8) },
        { kind: 'close', at: min(9) },
      ],
      min(9),
      [
        {
          start: 0,
          end: 8,
          played: 480,
          pieces: ['routine:Drill 100->112.5 [Warm-up,Fast] (countIn,trainer)'],
        },
      ],
    ],
    [
      'the window closed mid-session ends it at that moment, swinging counted up to it',
      [
        { kind: 'start', at: min(0), piece: freeScene },
        { kind: 'close', at: min(3) },
        { kind: 'tick', at: min(4) },
      ],
      min(4),
      [{ start: 0, end: 3, played: 180, pieces: ['scene: 60->60'] }],
    ],
    [
      'another piece in the same session is a second piece, the first merged when it comes back',
      [
        { kind: 'start', at: min(0), piece: etude },
        { kind: 'start', at: min(5), piece: freeScene },
        { kind: 'start', at: min(6), piece: { ...etude, tempo: 96 } },
        { kind: 'pause', at: min(7) },
      ],
      min(8),
      [{ start: 0, end: 7, played: 420, pieces: ['scheme:Etude 90->96', 'scene: 60->60'] }],
    ],
    [
      'a ball let go by mistake for half a second is no session',
      [
        { kind: 'start', at: min(0), piece: etude },
        { kind: 'stop', at: min(0) + 500 },
        { kind: 'tick', at: min(30) },
      ],
      min(30),
      [],
    ],
  ];
  for (const [name, events, lookAt, expected] of cases) assert.deepEqual(run(events, lookAt), expected, name);
});

test('looks at the stage turn into start, pause, resume, part, tempo and stop events', () => {
  const look = (over: Partial<PlayObservation>): PlayObservation => ({ ...STILL, ...over });
  const playing = look({ swinging: true, piece: drill, part: 'A' });
  const cases: [string, PlayObservation, PlayObservation, string[]][] = [
    ['nothing', STILL, STILL, ['tick']],
    ['start', STILL, playing, ['start', 'part']],
    ['pause', playing, look({ paused: true, piece: drill, part: 'A' }), ['pause']],
    ['resume', look({ paused: true, piece: drill, part: 'A' }), playing, ['resume', 'part']],
    ['stop', playing, STILL, ['stop']],
    ['next part', playing, { ...playing, part: 'B' }, ['part']],
    ['trainer step', playing, { ...playing, piece: { ...drill, tempo: 104 } }, ['tempo']],
    ['other piece', playing, look({ swinging: true, piece: etude }), ['start']],
  ];
  for (const [name, before, now, kinds] of cases)
    assert.deepEqual(
      eventsBetween(before, now, 0).map((e) => e.kind),
      kinds,
      name,
    );
});

test("a take's summary joins the session going, the newest 16 kept; with nothing swinging it joins none", () => {
  const take = (n: number) => ({ at: min(n), beats: n, meanMs: n, spreadMs: 1 });
  const cases: [string, JournalEvent[], number[]][] = [
    ['no session: the take goes nowhere', [{ kind: 'take', at: min(1), take: take(1) }], []],
    [
      'takes in the order heard, through a pause',
      [
        { kind: 'start', at: min(0), piece: etude },
        { kind: 'take', at: min(1), take: take(1) },
        { kind: 'pause', at: min(2) },
        { kind: 'take', at: min(3), take: take(2) },
      ],
      [1, 2],
    ],
    [
      'twenty takes: the first four give way',
      [
        { kind: 'start', at: min(0), piece: etude },
        ...Array.from({ length: 20 }, (_, i): JournalEvent => ({
          kind: 'take',
          at: min(i + 1),
          take: take(i + 1),
        })),
      ],
      Array.from({ length: 16 }, (_, i) => i + 5),
    ],
  ];
  for (const [name, events, beats] of cases) {
    let state = IDLE_RECORDER;
    for (const event of events) state = recordEvent(state, event).state;
    const going = currentSession(state, min(30));
    assert.deepEqual(going?.takes.map((t) => t.beats) ?? [], beats, name);
  }
});
