// A stand-in for an audio context in Node, which has none: a clock moved by hand, and nodes
// that record when they were started and stopped. Enough for the engine's bookkeeping; what
// the notes sound like is tested in the browser.

export class FakeParam {
  value = 0;
  readonly events: [kind: string, value: number, time: number][] = [];
  setValueAtTime(value: number, time: number) {
    this.events.push(['set', value, time]);
  }
  linearRampToValueAtTime(value: number, time: number) {
    this.events.push(['linear', value, time]);
  }
  exponentialRampToValueAtTime(value: number, time: number) {
    this.events.push(['exponential', value, time]);
  }
  setTargetAtTime(value: number, time: number, tau: number) {
    this.events.push(['target', value, time + 0 * tau]);
  }
}

class FakeNode {
  /** The context that made the node, as a real node has it; unset on the destination. */
  context: unknown = null;
  connect(target: unknown) {
    return target;
  }
  disconnect() {}
}

export class FakeSource extends FakeNode {
  buffer: unknown = null;
  readonly frequency = new FakeParam();
  readonly playbackRate = new FakeParam();
  startedAt: number | null = null;
  /** Every stop time given, in order; the last one counts. */
  readonly stops: number[] = [];
  constructor(readonly kind: 'oscillator' | 'buffer') {
    super();
  }
  start(when = 0) {
    this.startedAt = when;
  }
  stop(when = 0) {
    this.stops.push(when);
  }
  /** Stopped before it started: never heard. */
  get silenced(): boolean {
    const stop = this.stops.at(-1);
    return this.startedAt !== null && stop !== undefined && stop <= this.startedAt;
  }
}

export class FakeContext {
  currentTime = 0;
  readonly sampleRate = 48000;
  state = 'running';
  readonly destination = new FakeNode();
  readonly sources: FakeSource[] = [];
  private made<T extends FakeNode>(node: T): T {
    node.context = this;
    return node;
  }
  createGain() {
    return this.made(Object.assign(new FakeNode(), { gain: new FakeParam() }));
  }
  createBiquadFilter() {
    return this.made(Object.assign(new FakeNode(), { type: 'lowpass', frequency: new FakeParam() }));
  }
  createWaveShaper() {
    return this.made(Object.assign(new FakeNode(), { curve: null as Float32Array | null }));
  }
  createOscillator() {
    const node = this.made(new FakeSource('oscillator'));
    this.sources.push(node);
    return node;
  }
  createBufferSource() {
    const node = this.made(new FakeSource('buffer'));
    this.sources.push(node);
    return node;
  }
  createBuffer(channels: number, length: number, sampleRate: number) {
    const data = Array.from({ length: channels }, () => new Float32Array(length));
    return {
      numberOfChannels: channels,
      length,
      sampleRate,
      duration: length / sampleRate,
      getChannelData: (i: number) => data[i]!,
    };
  }
  decodeAudioData(): Promise<never> {
    return Promise.reject(new Error('no decoding here'));
  }
  addEventListener() {}
  removeEventListener() {}
}

/** The context typed as the engine takes it. */
export function fakeContext(): FakeContext & BaseAudioContext {
  return new FakeContext() as unknown as FakeContext & BaseAudioContext;
}
