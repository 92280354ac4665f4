import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
  ANNOUNCEMENT_LIFETIME_MS,
  ANNOUNCEMENTS_KEPT,
  createAnnouncer,
} from '../../../src/stage/input/announcer.ts';

/** The live region as the announcer touches it: lines added at the end, removed one by one. */
class FakeRegion {
  lines: FakeLine[] = [];
  ownerDocument = { createElement: () => new FakeLine(this) };
  append(line: FakeLine) {
    this.lines.push(line);
  }
  get childElementCount() {
    return this.lines.length;
  }
  get firstElementChild() {
    return this.lines[0] ?? null;
  }
  texts() {
    return this.lines.map((l) => l.textContent);
  }
}

class FakeLine {
  textContent = '';
  constructor(private region: FakeRegion) {}
  remove() {
    this.region.lines = this.region.lines.filter((l) => l !== this);
  }
}

function setUp() {
  const region = new FakeRegion();
  let now = 0;
  const due: { at: number; run: () => void }[] = [];
  const announcer = createAnnouncer(region as unknown as HTMLElement, {
    setTimeout: (run, ms) => due.push({ at: now + ms, run }),
  });
  const advance = (ms: number) => {
    now += ms;
    for (const d of due.filter((d) => d.at <= now)) {
      due.splice(due.indexOf(d), 1);
      d.run();
    }
  };
  return { region, announcer, advance };
}

test('every announcement is a line of its own, the same words twice included', () => {
  const { region, announcer } = setUp();
  announcer.say('Ball 1, 1 BPM');
  const first = region.lines[0];
  announcer.say('Ball 1, 1 BPM');
  announcer.say('Ball 1, 2 BPM');
  assert.deepEqual(region.texts(), ['Ball 1, 1 BPM', 'Ball 1, 1 BPM', 'Ball 1, 2 BPM']);
  // A line once added is never rewritten: a reader hears only lines that arrive.
  assert.equal(region.lines[0], first);
});

test('lines leave the region after a while, and a held key never piles them up', () => {
  const { region, announcer, advance } = setUp();
  announcer.say('Paused');
  advance(ANNOUNCEMENT_LIFETIME_MS - 1);
  announcer.say('Playing');
  assert.deepEqual(region.texts(), ['Paused', 'Playing']);
  advance(1);
  assert.deepEqual(region.texts(), ['Playing']);
  advance(ANNOUNCEMENT_LIFETIME_MS);
  assert.deepEqual(region.texts(), []);

  for (let bpm = 1; bpm <= 30; bpm++) announcer.say(`Ball 1, ${bpm} BPM`);
  assert.equal(region.lines.length, ANNOUNCEMENTS_KEPT);
  assert.equal(region.texts().at(-1), 'Ball 1, 30 BPM');
  advance(ANNOUNCEMENT_LIFETIME_MS);
  assert.deepEqual(region.texts(), []);
});
