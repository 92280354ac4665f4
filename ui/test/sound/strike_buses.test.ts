import { test } from 'node:test';
import assert from 'node:assert/strict';
import { StrikeBuses } from '../../src/sound/strike_buses.ts';
import { FakeParam } from './fake_audio.ts';

/** A gain node that remembers whether it is connected and where its gain is heading. */
class Gain {
  readonly gain = new FakeParam();
  connected = false;
  connect() {
    this.connected = true;
  }
  disconnect() {
    this.connected = false;
  }
  /** The last level its gain was sent towards, 1 (a new node's level) before any. */
  get heading(): number {
    return this.gain.events.at(-1)?.[1] ?? 1;
  }
}

function buses() {
  const made: Gain[] = [];
  const master = {
    context: {
      createGain: () => {
        const node = new Gain();
        made.push(node);
        return node;
      },
    },
  };
  return { strikes: new StrikeBuses(master as unknown as AudioNode), made };
}

test('beats after a resume start on a fresh bus at full level, while the ring of before swells back', () => {
  const { strikes, made } = buses();
  const before = strikes.take(3);
  assert.equal(strikes.take(4), before, 'beats between two pauses share their bus');
  strikes.pause(1, 0.02);
  assert.equal(made[0]!.heading < 0.001, true, 'a pause fades what sounds');
  strikes.resume(1.5, 0.02);
  const after = strikes.take(5);
  assert.notEqual(after, before);
  assert.equal(made[1]!.heading, 1, 'the fresh bus is at full level from its first beat');
  assert.equal(made[1]!.gain.events.length, 0, 'and never ramps');
  assert.equal(made[0]!.heading, 1, 'the ring from before the pause comes back');
  // A second pause fades both, the new strikes and what still rings from before the first.
  strikes.pause(2, 0.02);
  assert.deepEqual(
    made.map((n) => n.heading < 0.001),
    [true, true],
  );
});

test('a closed bus is let go once everything struck on it has ended, never before', () => {
  // Struck until `until`, closed by a pause at 1; released at `now` while playing again.
  const cases: { until: number; now: number; kept: boolean }[] = [
    { until: 3, now: 2, kept: true },
    { until: 3, now: 3, kept: true },
    { until: 3, now: 3.01, kept: false },
    { until: 0.5, now: 1.2, kept: false },
  ];
  for (const { until, now, kept } of cases) {
    const { strikes, made } = buses();
    strikes.take(until);
    strikes.pause(1, 0.02);
    strikes.resume(1.1, 0.02);
    strikes.take(now + 10);
    strikes.release(now);
    assert.equal(made[0]!.connected, kept, `struck until ${until}, at ${now}`);
    assert.equal(made[1]!.connected, true, 'the open bus stays');
    assert.equal(strikes.count, kept ? 2 : 1);
  }
});
