// Inside the host the microphone is granted only while the page has said that Listen is on
// (host/include/pendalo/host/microphone_policy.hpp); in a browser the browser asks the player.

export type SayListening = (listening: boolean) => Promise<void>;

interface ReplyChannel {
  postMessage(message: unknown): unknown;
}

/** The host's listening channel on `win`, or a word nobody needs to hear in a plain browser. */
export function hostListenChannel(win: Window): SayListening {
  const handlers = (win as { webkit?: { messageHandlers?: Record<string, unknown> } }).webkit
    ?.messageHandlers;
  const channel = handlers?.pendaloListen as Partial<ReplyChannel> | undefined;
  if (!channel || typeof channel.postMessage !== 'function') return () => Promise.resolve();
  return async (listening) => {
    // The host answers once it took the word, so a request made after this finds it.
    try {
      await channel.postMessage!({ listening: listening ? 'on' : 'off' });
    } catch {
      // A host that did not take it refuses the microphone: the request then fails as denied.
    }
  };
}
