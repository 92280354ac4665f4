// Wraps a context so every source, filter and gain stage a recipe builds is listed with the
// automation it received: what the audio thread is asked to do, before any rendering.

export type ParamEvent = [kind: 'set' | 'linear' | 'exponential' | 'target', value: number, time: number];

export interface NodeRecord {
  kind: 'oscillator' | 'buffer' | 'filter' | 'gain';
  /** For buffer sources: which buffer they play. */
  buffer?: 'noise' | 'recording' | 'none';
  events: Record<string, ParamEvent[]>;
  start?: number;
  stop?: number;
  playbackRate?: number;
  filterType?: string;
}

function watchParam(param: AudioParam, into: ParamEvent[]): void {
  const wrap = (
    name: 'setValueAtTime' | 'linearRampToValueAtTime' | 'exponentialRampToValueAtTime',
    kind: ParamEvent[0],
  ) => {
    const original = param[name].bind(param);
    (param as any)[name] = (value: number, time: number) => {
      into.push([kind, value, time]);
      return original(value, time);
    };
  };
  wrap('setValueAtTime', 'set');
  wrap('linearRampToValueAtTime', 'linear');
  wrap('exponentialRampToValueAtTime', 'exponential');
  const target = param.setTargetAtTime.bind(param);
  param.setTargetAtTime = (value: number, time: number, tau: number) => {
    into.push(['target', value, time]);
    return target(value, time, tau);
  };
}

function watchSource(node: AudioScheduledSourceNode, record: NodeRecord): void {
  const start = node.start.bind(node);
  const stop = node.stop.bind(node);
  node.start = (when?: number) => {
    record.start = when ?? 0;
    start(when);
  };
  node.stop = (when?: number) => {
    record.stop = when ?? 0;
    stop(when);
  };
}

/** Lists what is built on `ctx` from now on; `noise` tells the shared burst from recordings. */
export function census(ctx: BaseAudioContext, noise: () => AudioBuffer | undefined): NodeRecord[] {
  const nodes: NodeRecord[] = [];
  const c = ctx as any;
  const osc = ctx.createOscillator.bind(ctx);
  c.createOscillator = () => {
    const node = osc();
    const record: NodeRecord = { kind: 'oscillator', events: { frequency: [] } };
    watchParam(node.frequency, record.events.frequency!);
    watchSource(node, record);
    nodes.push(record);
    return node;
  };
  const buffer = ctx.createBufferSource.bind(ctx);
  c.createBufferSource = () => {
    const node = buffer();
    const record: NodeRecord = { kind: 'buffer', events: {} };
    watchSource(node, record);
    const start = node.start;
    node.start = (when?: number) => {
      record.buffer = node.buffer === null ? 'none' : node.buffer === noise() ? 'noise' : 'recording';
      record.playbackRate = node.playbackRate.value;
      start(when);
    };
    nodes.push(record);
    return node;
  };
  const filter = ctx.createBiquadFilter.bind(ctx);
  c.createBiquadFilter = () => {
    const node = filter();
    const record: NodeRecord = { kind: 'filter', events: { frequency: [] } };
    watchParam(node.frequency, record.events.frequency!);
    nodes.push(record);
    Object.defineProperty(record, 'filterType', { enumerable: true, get: () => node.type });
    return node;
  };
  const gain = ctx.createGain.bind(ctx);
  c.createGain = () => {
    const node = gain();
    const record: NodeRecord = { kind: 'gain', events: { gain: [] } };
    watchParam(node.gain, record.events.gain!);
    nodes.push(record);
    return node;
  };
  return nodes;
}
