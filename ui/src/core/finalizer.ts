// One registry for every wrapper class. It holds the handle and the class's release export,
// never the wrapper itself, so a dropped wrapper can be collected and its object released.

interface Held {
  handle: number;
  release(handle: number, mode: 1): void;
}

const registry: FinalizationRegistry<Held> | undefined =
  typeof FinalizationRegistry === 'function'
    ? new FinalizationRegistry<Held>((held) => {
        // Release mode 1 never throws: a finaliser has nobody to report to.
        held.release(held.handle, 1);
      })
    : undefined;

export function watch(wrapper: object, held: Held): void {
  registry?.register(wrapper, held, wrapper);
}

export function unwatch(wrapper: object): void {
  registry?.unregister(wrapper);
}
