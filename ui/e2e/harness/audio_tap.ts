// Records what a page really plays, sample by sample: an AudioWorklet after the node under test
// (the engine's master), passed on to the destination so the platform keeps processing it.
// Runs inside the page: bundle it into a test entry (testPageRoutes) and call `tapOutput`.
//
// The worklet's currentFrame can jump forward right after creation, so a block is placed at
// max(currentFrame - first frame, frames recorded so far) rather than by counting blocks; gaps
// read as silence. Frame i of the recording is context frame `startFrame + i`.

const PROCESSOR = 'pendalo-output-tap';

const PROCESSOR_SOURCE = `
class OutputTap extends AudioWorkletProcessor {
  constructor() {
    super();
    this.first = -1;
    this.counted = 0;
    this.chunk = new Float32Array(8192);
    this.fill = 0;
    this.chunkAt = 0;
    this.stopped = false;
    this.port.onmessage = (event) => {
      if (event.data === 'flush') { this.post(); this.port.postMessage({ flushed: true }); }
      if (event.data === 'stop') { this.post(); this.stopped = true; }
    };
  }
  post() {
    if (this.fill > 0) this.port.postMessage({ at: this.chunkAt, data: this.chunk.slice(0, this.fill) });
    this.fill = 0;
  }
  process(inputs) {
    if (this.stopped) return false;
    if (this.first < 0) {
      this.first = currentFrame;
      this.port.postMessage({ first: currentFrame });
    }
    const channel = inputs[0] && inputs[0][0];
    const frames = channel ? channel.length : 128;
    const at = Math.max(currentFrame - this.first, this.counted);
    if (at > this.counted) this.port.postMessage({ gap: [this.counted, at - this.counted] });
    if (this.fill > 0 && (at !== this.chunkAt + this.fill || this.fill + frames > this.chunk.length)) this.post();
    if (this.fill === 0) this.chunkAt = at;
    if (channel) this.chunk.set(channel, this.fill);
    else this.chunk.fill(0, this.fill, this.fill + frames);
    this.fill += frames;
    this.counted = at + frames;
    return true;
  }
}
registerProcessor('${PROCESSOR}', OutputTap);
`;

export interface Recording {
  /** Context frame of sample 0. */
  startFrame: number;
  sampleRate: number;
  /** The first channel of the tapped output. */
  samples: Float32Array;
  /** Stretches the worklet skipped, as [first recorded frame, frames]; they read as silence. */
  gaps: [number, number][];
}

export interface AudioTap {
  /** Everything recorded so far. */
  read(): Promise<Recording>;
  /** Ends the recording and lets the worklet go. */
  stop(): void;
}

const registered = new WeakSet<BaseAudioContext>();

async function register(ctx: BaseAudioContext): Promise<void> {
  if (registered.has(ctx)) return;
  const url = URL.createObjectURL(new Blob([PROCESSOR_SOURCE], { type: 'text/javascript' }));
  try {
    await ctx.audioWorklet.addModule(url);
  } finally {
    URL.revokeObjectURL(url);
  }
  registered.add(ctx);
}

/** Starts recording the output of `node` (which stays connected wherever it was). */
export async function tapOutput(ctx: BaseAudioContext, node: AudioNode): Promise<AudioTap> {
  await register(ctx);
  const tap = new AudioWorkletNode(ctx, PROCESSOR, {
    numberOfInputs: 1,
    numberOfOutputs: 1,
    outputChannelCount: [1],
  });
  const chunks: { at: number; data: Float32Array }[] = [];
  const gaps: [number, number][] = [];
  let first = 0;
  // Reads may overlap (several checks awaited together): each waits for the next flush.
  let flushed: (() => void)[] = [];
  const started = new Promise<void>((resolve) => {
    tap.port.onmessage = (event: MessageEvent) => {
      const message = event.data;
      if (typeof message.first === 'number') {
        first = message.first;
        resolve();
      }
      if (message.data) chunks.push(message);
      if (message.gap) gaps.push(message.gap);
      if (message.flushed) {
        const waiting = flushed;
        flushed = [];
        for (const resolve of waiting) resolve();
      }
    };
  });
  node.connect(tap);
  tap.connect(ctx.destination);
  await started;
  return {
    async read() {
      await new Promise<void>((resolve) => {
        flushed.push(resolve);
        tap.port.postMessage('flush');
      });
      const length = chunks.reduce((end, c) => Math.max(end, c.at + c.data.length), 0);
      const samples = new Float32Array(length);
      for (const c of chunks) samples.set(c.data, c.at);
      return { startFrame: first, sampleRate: ctx.sampleRate, samples, gaps: [...gaps] };
    },
    stop() {
      tap.port.postMessage('stop');
      node.disconnect(tap);
      tap.disconnect();
    },
  };
}

export { firstOnset, onsets, peakAbs, toneAmplitude } from './signal.ts';
