import { test } from 'node:test';
import assert from 'node:assert/strict';
import { createJournalKeeper, type JournalStorePort } from '../../src/journal/journal_keeper.ts';
import type { JournalSession } from '../../src/journal/journal_session.ts';
import { STILL, type PlayObservation } from '../../src/journal/play_observation.ts';

const T = Date.UTC(2026, 11, 14, 18, 0);
const session = (start: number, played: number): JournalSession => ({
  start,
  end: start + played * 1000,
  played,
  pieces: [{ kind: 'scene', name: '', parts: [], startTempo: 60, topTempo: 60, tools: [] }],
  takes: [],
});
const swinging: PlayObservation = {
  swinging: true,
  paused: false,
  piece: { kind: 'scene', name: '', tempo: 60, tools: [] },
  part: null,
};

function rig(list: JournalSession[], open: JournalSession | null) {
  const stored: { list: JournalSession[]; open: JournalSession | null; listWrites: number } = {
    list,
    open,
    listWrites: 0,
  };
  const store: JournalStorePort = {
    load: () => [...stored.list],
    save: (journal) => {
      stored.list = [...journal];
      stored.listWrites += 1;
    },
    loadOpen: () => stored.open,
    saveOpen: (s) => (stored.open = s),
  };
  let now = T;
  let look = STILL;
  const idle: (() => void)[] = [];
  const keeper = createJournalKeeper({
    store,
    observe: () => look,
    now: () => now,
    later: (work) => idle.push(work),
  });
  return {
    stored,
    keeper,
    idle,
    at: (ms: number, seen: PlayObservation) => {
      now = T + ms;
      look = seen;
      keeper.sample();
    },
  };
}

test('a session a window left going joins the list before this window keeps its own', () => {
  const earlier = session(T - 86400_000, 600);
  const left = session(T - 3600_000, 120);
  const r = rig([earlier], left);
  assert.equal(r.stored.listWrites, 0, 'nothing is read or written while the page starts');
  r.at(0, swinging);
  assert.deepEqual(
    r.stored.list.map((s) => s.start),
    [earlier.start, left.start],
  );
  const open = (): JournalSession | null => r.stored.open;
  assert.equal(open(), null, 'under a second swung is no session yet');
  r.at(10_000, swinging);
  assert.equal(open(), null);
  r.at(40_000, swinging);
  assert.equal(open()?.start, T, 'the session going is kept every 30 s');
  r.at(41_000, { ...swinging, swinging: false, paused: true });
  assert.equal(open()?.played, 41);

  // Closing the window ends the session at once and writes the list, nothing left open.
  r.keeper.close();
  assert.deepEqual(
    r.stored.list.map((s) => [s.start, s.played]),
    [
      [earlier.start, 600],
      [left.start, 120],
      [T, 41],
    ],
  );
  assert.equal(r.stored.open, null);
});

test('a session that ends by a long stillness is written in idle time; erasing forgets all', () => {
  const r = rig([], null);
  r.at(0, swinging);
  r.at(60_000, STILL);
  r.at(60_000 + 6 * 60_000, STILL);
  assert.equal(r.stored.list.length, 0, 'not written inside the look');
  assert.equal(r.idle.length, 1);
  r.idle.shift()!();
  assert.deepEqual(
    r.stored.list.map((s) => [s.start, s.played]),
    [[T, 60]],
  );
  assert.equal(r.keeper.sessions().length, 1);
  r.at(7 * 60_000 + 5000, swinging);
  r.at(7 * 60_000 + 9000, swinging);
  assert.equal(r.keeper.sessions().length, 2, 'the session going is shown with the kept ones');
  r.keeper.erase();
  assert.deepEqual([r.stored.list, r.stored.open, r.keeper.sessions()], [[], null, []]);
});

test('a take heard is kept with the session going at once', () => {
  const r = rig([], null);
  r.at(0, swinging);
  r.at(5_000, swinging);
  r.keeper.take({ at: T + 1000, beats: 12, meanMs: 20, spreadMs: 4 });
  assert.deepEqual(r.stored.open?.takes, [{ at: T + 1000, beats: 12, meanMs: 20, spreadMs: 4 }]);
  r.keeper.close();
  assert.deepEqual(
    r.stored.list.map((s) => s.takes.length),
    [1],
  );
});
