// The shared noise burst every strike plays: 10 ms of white noise with a cubic fade, made
// once per engine and never copied.

export function createNoise(ctx: BaseAudioContext, random: () => number = Math.random): AudioBuffer {
  // 10 ms as sampleRate / 100, exact for the usual rates where sampleRate * 0.01 is not.
  const frames = Math.ceil(ctx.sampleRate / 100);
  const buffer = ctx.createBuffer(1, frames, ctx.sampleRate);
  const data = buffer.getChannelData(0);
  for (let i = 0; i < frames; i++) {
    const u = random() * 2 - 1;
    data[i] = u * (1 - i / frames) ** 3;
  }
  return buffer;
}
