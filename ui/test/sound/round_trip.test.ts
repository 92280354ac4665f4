import { test } from 'node:test';
import assert from 'node:assert/strict';
import { roundTripsOf, summariseTakes, takeRoundTrip } from '../../src/sound/listen/round_trip.ts';
import { heardOnsets } from '../../src/sound/listen/listener.ts';

const clicks = [1, 1.6, 2.2, 2.8];
const at = (time: number, strength = 5) => ({ time, strength });

test('each click is matched to its own attack, never to noise or the next click', () => {
  const cases = [
    {
      name: 'all heard',
      scheduled: clicks,
      heard: clicks.map((c) => at(c + 0.12)),
      trips: [0.12, 0.12, 0.12, 0.12],
    },
    {
      name: 'one missed',
      scheduled: clicks,
      heard: [at(1.12), at(2.32), at(2.92)],
      trips: [0.12, 0.12, 0.12],
    },
    // A faint sound just before the click's return is passed over; its echo after it too.
    { name: 'faint noise first', scheduled: [1], heard: [at(1.05, 1), at(1.12), at(1.2, 3)], trips: [0.12] },
    // An onset heard before a click was scheduled is not its return.
    { name: 'early sound', scheduled: [1], heard: [at(0.99)], trips: [] },
    // Past the longest round trip it belongs to nothing; after the next click, to that one.
    { name: 'too late', scheduled: [2.8], heard: [at(2.8 + 0.51)], trips: [] },
    { name: 'after the next', scheduled: [1, 1.6], heard: [at(1.65)], trips: [0.05] },
  ];
  for (const c of cases) {
    const trips = roundTripsOf(c.scheduled, c.heard);
    assert.deepEqual(
      trips.map((t) => Math.round(t * 1e6) / 1e6),
      c.trips,
      c.name,
    );
  }
});

test('a take needs two thirds of its clicks; takes read as median and spread in ms', () => {
  assert.ok(Math.abs(takeRoundTrip([0.1, 0.12, 0.11, 0.5], 6)! - 0.115) < 1e-12);
  assert.equal(takeRoundTrip([0.1, 0.12, 0.11], 6), null);
  assert.equal(takeRoundTrip([], 0), null);
  assert.deepEqual(summariseTakes([0.1821, 0.1834, 0.1826]), { ms: 182.6, spreadMs: 1.3, takes: 3 });
  assert.equal(summariseTakes([]), null);
});

test('the round trip is taken off every onset heard', () => {
  assert.deepEqual(heardOnsets([at(2.5, 3), at(3.25, 7)], 250), [at(2.25, 3), at(3, 7)]);
});
