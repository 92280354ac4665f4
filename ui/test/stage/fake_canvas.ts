// A 2D context that records every drawing call with the styles in force, and refuses what a
// real canvas refuses: non-finite gradient geometry, negative radii and unreadable colours.

export interface Call {
  op: string;
  args: unknown[];
  fillStyle: unknown;
  strokeStyle: unknown;
  lineWidth: number;
  font: string;
  /** How many clips are in force. */
  clipDepth: number;
}

const COLOUR = /^(#[0-9a-f]{6}|rgba\(\d+, \d+, \d+, -?[\d.e-]+\))$/i;

export function fakeContext(): { ctx: CanvasRenderingContext2D; calls: Call[] } {
  const calls: Call[] = [];
  const state = {
    fillStyle: '' as unknown,
    strokeStyle: '' as unknown,
    lineWidth: 1,
    font: '',
    clipDepth: 0,
  };
  const stack: (typeof state)[] = [];
  const record = (op: string, args: unknown[]) => calls.push({ op, args, ...state });
  const gradient = (op: string, args: number[]) => {
    if (!args.every(Number.isFinite)) throw new TypeError(`${op}: non-finite`);
    if (op === 'createRadialGradient' && (args[2]! < 0 || args[5]! < 0))
      throw new RangeError('negative radius');
    const stops: [number, string][] = [];
    return {
      op,
      args,
      stops,
      addColorStop(offset: number, colour: string) {
        if (!COLOUR.test(colour) || /NaN|Infinity/.test(colour))
          throw new SyntaxError(`bad colour ${colour}`);
        stops.push([offset, colour]);
      },
    };
  };
  const target: Record<string, unknown> = {
    save() {
      stack.push({ ...state });
    },
    restore() {
      Object.assign(state, stack.pop());
    },
    clip() {
      state.clipDepth++;
      record('clip', []);
    },
    createLinearGradient: (...a: number[]) => gradient('createLinearGradient', a),
    createRadialGradient: (...a: number[]) => gradient('createRadialGradient', a),
    arc(...a: number[]) {
      if (a[2]! < 0) throw new RangeError('negative radius');
      record('arc', a);
    },
    ellipse(...a: number[]) {
      if (a[2]! < 0 || a[3]! < 0) throw new RangeError('negative radius');
      record('ellipse', a);
    },
  };
  const ctx = new Proxy(target, {
    get(t, key: string) {
      if (key in t) return t[key];
      if (key in state) return state[key as keyof typeof state];
      return (...args: unknown[]) => record(key, args);
    },
    set(_t, key: string, value) {
      if (key in state) (state as Record<string, unknown>)[key] = value;
      return true;
    },
  }) as unknown as CanvasRenderingContext2D;
  return { ctx, calls };
}
