import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
  createListener,
  type ListenerDeps,
  type ListenerState,
  type OpenListening,
} from '../../src/sound/listen/listener.ts';
import type { ListenHandlers } from '../../src/sound/listen/listening.ts';
import type { HeardOnset, ListenEvents } from '../../src/sound/listen/heard_onset.ts';

/**
 * A context whose clock moves only when the listener waits, and a microphone that hears each
 * click the calibration schedules `roundTrip` seconds later (or never, with null).
 */
function rig(roundTrip: number | null, opened: 'ok' | 'denied' = 'ok', stopWhileWaiting = false) {
  const clicks: number[] = [];
  const ctx = {
    currentTime: 10,
    sampleRate: 48000,
    createBuffer: (_c: number, length: number) => ({ getChannelData: () => new Float32Array(length) }),
    createBufferSource: () => ({ buffer: null, connect() {}, start: (at: number) => clicks.push(at) }),
  };
  let handlers: ListenHandlers | null = null;
  let echoed = 0;
  const log = { closed: 0, opened: 0 };
  const open: OpenListening = async (_deps, h) => {
    log.opened++;
    if (opened === 'denied') return { ok: false, failure: 'denied' };
    handlers = h;
    return { ok: true, session: { openedAt: ctx.currentTime, close: () => log.closed++ } };
  };
  const deps = {
    ctx,
    master: {},
    wait: async (ms: number) => {
      if (stopWhileWaiting) listener.stop();
      if (roundTrip !== null) {
        handlers!.onsets(clicks.slice(echoed).map((at) => ({ time: at + roundTrip, strength: 5 })));
      }
      echoed = clicks.length;
      ctx.currentTime += ms / 1000;
    },
  } as unknown as ListenerDeps;
  const events: string[] = [];
  const heard: HeardOnset[] = [];
  const sink: ListenEvents = {
    takeStarted: (at) => events.push(`started ${at.toFixed(3)}`),
    heard: (onsets) => heard.push(...onsets),
    takeEnded: (at) => events.push(`ended ${at.toFixed(3)}`),
  };
  const states: ListenerState[] = [];
  const listener = createListener(deps, open);
  return {
    listener,
    ctx,
    clicks,
    log,
    events,
    heard,
    sink,
    states,
    mic: () => handlers!,
    changed: (s: ListenerState) => states.push(s),
  };
}

test('without a round trip it calibrates first, then hands on onsets with the round trip taken off', async () => {
  const r = rig(0.2125);
  const started = await r.listener.start(r.sink, null, r.changed);
  assert.deepEqual(started, { ok: true, roundTrip: { ms: 212.5, spreadMs: 0, takes: 3 }, measured: true });
  assert.equal(r.clicks.length, 18, 'three takes of six clicks');
  assert.deepEqual(r.states, ['opening', 'calibrating', 'listening']);
  assert.equal(r.events.length, 1);
  r.mic().onsets([{ time: 30.5, strength: 3 }]);
  assert.deepEqual(
    r.heard,
    [{ time: 30.5 - 0.2125, strength: 3 }],
    'the calibration clicks are not the take',
  );
  r.ctx.currentTime = 31;
  r.listener.stop();
  r.listener.stop();
  r.mic().onsets([{ time: 31.5, strength: 3 }]);
  assert.deepEqual(r.events.slice(1), ['ended 31.000']);
  assert.equal(r.heard.length, 1, 'nothing after the take ended');
  assert.equal(r.log.closed, 1);
  assert.deepEqual(r.states.at(-1), 'off');
});

test('a known round trip starts the take at once; recalibrating measures it again', async () => {
  const known = { ms: 150, spreadMs: 1, takes: 3 };
  const r = rig(0.1);
  assert.deepEqual(await r.listener.start(r.sink, known, r.changed), {
    ok: true,
    roundTrip: known,
    measured: false,
  });
  assert.equal(r.clicks.length, 0);
  r.listener.stop();
  const again = await r.listener.start(r.sink, known, r.changed, true);
  assert.ok(again.ok && again.measured && Math.abs(again.roundTrip.ms - 100) < 1e-9);
});

test('a take ends once, whatever ends it, and a failed start leaves the microphone closed', async () => {
  // The microphone goes away in the middle of a take.
  const lost = rig(0.1);
  await lost.listener.start(lost.sink, { ms: 100, spreadMs: 0, takes: 1 }, lost.changed);
  lost.mic().lost(12.5);
  lost.listener.stop();
  assert.deepEqual(lost.events.slice(1), ['ended 12.500']);
  assert.equal(lost.listener.state, 'off');

  // Nothing comes back: no take, the microphone let go.
  const deaf = rig(null);
  assert.deepEqual(await deaf.listener.start(deaf.sink, null, deaf.changed), {
    ok: false,
    failure: 'notHeard',
  });
  assert.deepEqual(deaf.events, []);
  assert.equal(deaf.log.closed, 1);
  assert.equal(deaf.listener.state, 'off');

  // Stopped while calibrating: the start gives up and no take begins.
  const stopped = rig(0.1, 'ok', true);
  assert.deepEqual(await stopped.listener.start(stopped.sink, null, stopped.changed), {
    ok: false,
    failure: 'stopped',
  });
  assert.deepEqual(stopped.states, ['opening', 'calibrating', 'off']);
  assert.deepEqual(stopped.events, []);
  assert.equal(stopped.log.closed, 1);

  const refused = rig(0.1, 'denied');
  assert.deepEqual(await refused.listener.start(refused.sink, null, refused.changed), {
    ok: false,
    failure: 'denied',
  });
  assert.deepEqual(refused.states, ['opening', 'off']);
});
