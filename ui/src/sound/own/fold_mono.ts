// Every channel of a decoded recording summed to one. A plain sum would clip a loud stereo file
// and the mean halves a sound heard on one side only, so the sum is divided by the square root of
// the channel count: the level is matched afterwards anyway, and no side is lost.

/** One channel from any number of equally long ones; a single channel is copied. */
export function foldToMono(channels: readonly Float32Array[]): Float32Array {
  const length = Math.min(...channels.map((c) => c.length));
  const mono = new Float32Array(Number.isFinite(length) ? length : 0);
  if (channels.length === 0) return mono;
  const scale = 1 / Math.sqrt(channels.length);
  for (const channel of channels) for (let i = 0; i < mono.length; i++) mono[i]! += channel[i]! * scale;
  return mono;
}
