import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import type { BeatNotes } from '../../src/sound/beat_notes.ts';
import { LONGEST_RING, RenderedBeats, strikeRendered } from '../../src/sound/rendered_beats.ts';
import { ringLength } from '../../src/sound/sound_engine.ts';

const notes: BeatNotes = { material: 5, frequencies: [220], strong: false, ringLength: 1, gain: 1 };

function buffer(frames: number, channels = 1): AudioBuffer {
  return { length: frames, numberOfChannels: channels, duration: frames / 100 } as AudioBuffer;
}

/** A render whose results the test hands out by hand, and a queue of deferred steps. */
function harness(budgetBytes = 4000) {
  const asked: { key: string; resolve: (b: AudioBuffer) => void; reject: (e: unknown) => void }[] = [];
  const steps: (() => void)[] = [];
  const keyOf = new Map<BeatNotes, string>();
  const beats = new RenderedBeats(
    (n) => {
      if (n.gain < 0) throw new Error('thrown at once');
      return new Promise((resolve, reject) => asked.push({ key: keyOf.get(n)!, resolve, reject }));
    },
    budgetBytes,
    (step) => steps.push(step),
  );
  const settle = () => new Promise((r) => setTimeout(r, 0));
  /** Runs every deferred step, letting renders that were answered settle in between. */
  const drain = async () => {
    await settle();
    while (steps.length) {
      steps.shift()!();
      await settle();
    }
  };
  return {
    beats,
    asked,
    steps,
    settle,
    drain,
    prepare(key: string, n: BeatNotes = notes, owner?: object) {
      const own = { ...n };
      keyOf.set(own, key);
      beats.prepare(key, own, owner);
    },
  };
}

describe('RenderedBeats', () => {
  test('renders nothing inside the call that asks, then one beat at a time, each once', async () => {
    const h = harness();
    h.prepare('a');
    h.prepare('b');
    h.prepare('a');
    assert.equal(h.asked.length, 0, 'the scheduler step that asks pays nothing');
    await h.drain();
    assert.deepEqual(
      h.asked.map((r) => r.key),
      ['a'],
      'the second waits for the first',
    );
    h.asked[0]!.resolve(buffer(10));
    await h.drain();
    assert.deepEqual(
      h.asked.map((r) => r.key),
      ['a', 'b'],
    );
    assert.equal(h.beats.take('a')?.length, 10);
    assert.equal(h.beats.take('b'), undefined, 'not ready yet');
    h.prepare('a');
    await h.drain();
    assert.equal(h.asked.length, 2, 'a ready beat is not rendered again');
  });

  test('a beat whose rendering fails, by rejecting or throwing, stays live and the queue goes on', async () => {
    const h = harness();
    h.prepare('thrown', { ...notes, gain: -1 });
    h.prepare('rejected');
    h.prepare('fine');
    await h.drain();
    h.asked[0]!.reject(new Error('no'));
    await h.drain();
    h.asked[1]!.resolve(buffer(5));
    await h.drain();
    assert.equal(h.beats.take('thrown'), undefined);
    assert.equal(h.beats.take('rejected'), undefined);
    assert.equal(h.beats.take('fine')?.length, 5);
    h.prepare('rejected');
    await h.drain();
    assert.equal(h.asked.length, 2, 'a failed beat is not retried on every beat');
  });

  test('clear drops renderings, ready or under way, and lets them be asked for again', async () => {
    const h = harness();
    h.prepare('a');
    await h.drain();
    h.beats.clear();
    h.asked[0]!.resolve(buffer(10));
    await h.drain();
    assert.equal(h.beats.take('a'), undefined, 'made from what has changed');
    h.prepare('a');
    await h.drain();
    h.asked[1]!.resolve(buffer(20));
    await h.drain();
    assert.equal(h.beats.take('a')?.length, 20);
  });

  test('over its budget in bytes, every channel counted, it lets go of the beat struck longest ago', async () => {
    // 400 bytes: 100 frames of one channel, 50 of two.
    const h = harness(400);
    for (const [key, frames, channels] of [
      ['a', 30, 1],
      ['b', 20, 2],
      ['c', 20, 1],
    ] as const) {
      h.prepare(key);
      await h.drain();
      h.asked.at(-1)!.resolve(buffer(frames, channels));
      await h.drain();
    }
    assert.ok(h.beats.take('a'), 'a is struck again, so b is now the oldest');
    h.prepare('d');
    await h.drain();
    h.asked.at(-1)!.resolve(buffer(20));
    await h.drain();
    assert.deepEqual(
      ['a', 'b', 'c', 'd'].map((k) => h.beats.take(k) !== undefined),
      [true, false, true, true],
    );
    // Larger than the whole budget: not kept, nothing let go, and not made again.
    h.prepare('huge');
    await h.drain();
    h.asked.at(-1)!.resolve(buffer(101));
    await h.drain();
    h.prepare('huge');
    await h.drain();
    assert.deepEqual(
      ['a', 'c', 'd', 'huge'].map((k) => h.beats.take(k) !== undefined),
      [true, true, true, false],
    );
    assert.equal(h.asked.filter((r) => r.key === 'huge').length, 1);
  });
  test('a queued rendering is dropped unmade once every pendulum that asked for it has gone', async () => {
    const h = harness();
    const [gone, restarted, staying] = [{}, {}, {}];
    h.prepare('busy', notes, staying);
    h.prepare('only gone', notes, gone);
    h.prepare('shared', notes, restarted);
    h.prepare('shared', notes, staying);
    h.prepare('restarted', notes, restarted);
    h.prepare('asked by a beat', notes, gone);
    h.prepare('asked by a beat');
    h.beats.release(gone);
    h.beats.release(restarted);
    h.prepare('restarted', notes, restarted);
    for (let i = 0; i < 5; i++) {
      await h.drain();
      h.asked.at(-1)?.resolve(buffer(10));
    }
    await h.drain();
    assert.deepEqual(
      h.asked.map((r) => r.key),
      ['busy', 'shared', 'asked by a beat', 'restarted'],
      'made in order, the unwanted never',
    );
    assert.equal(h.beats.take('only gone'), undefined);
    assert.equal(h.beats.size(), 4 * 10 * 4, 'bytes held: four renderings of 10 mono frames');
  });
});

test("a recording's rendering is cut at the engine's longest ring", () => {
  assert.equal(ringLength(Number.MAX_VALUE), LONGEST_RING);
});

describe('strikeRendered', () => {
  function bus(currentTime: number) {
    const calls: string[] = [];
    const source = {
      buffer: null as AudioBuffer | null,
      connect: () => calls.push('connect'),
      start: (when: number, offset: number) => calls.push(`start ${when} ${offset}`),
      stop: (when: number) => calls.push(`stop ${when}`),
    };
    const ctx = { currentTime, createBufferSource: () => source } as unknown as BaseAudioContext;
    return { calls, source, bus: { ctx, master: {} as AudioNode } };
  }

  test('starts the rendering at the beat and stops it at its end; a late beat plays whole from the clock', () => {
    // [clock, beat time, calls]: a late beat never starts part-way in, which would cut its
    // attack and start on a sample far from zero.
    const cases = [
      [1, 1.5, ['connect', 'start 1.5 0', 'stop 3.5']],
      [1.75, 1.5, ['connect', 'start 1.75 0', 'stop 3.75']],
      [4, 1.5, ['connect', 'start 4 0', 'stop 6']],
    ] as const;
    for (const [clock, time, expected] of cases) {
      const b = bus(clock);
      strikeRendered(b.bus, buffer(200), time);
      assert.deepEqual(b.calls, expected, `clock ${clock}, beat ${time}`);
      assert.equal(b.source.buffer?.length, 200);
    }
  });

  test('a beat without a finite time builds nothing', () => {
    for (const time of [NaN, Infinity]) {
      const b = bus(1);
      strikeRendered(b.bus, buffer(200), time);
      assert.deepEqual(b.calls, []);
    }
  });
});
