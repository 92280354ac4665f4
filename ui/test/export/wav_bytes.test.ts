import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { wavFrameLimit, wavHeader } from '../../src/export/wav_bytes.ts';

/** The RIFF size and the data size a header gives, as a reader sees them. */
function sizes(header: Uint8Array): [number, number] {
  const view = new DataView(header.buffer, header.byteOffset, header.byteLength);
  return [view.getUint32(4, true), view.getUint32(40, true)];
}

describe('a WAV made in the page stays within its 32-bit sizes', () => {
  // [bits, channels, the most frames a file holds: (2^32 - 1 - 36) bytes of samples]
  const cases: [16 | 24, number, number][] = [
    [16, 2, 1_073_741_814],
    [24, 2, 715_827_876],
    [16, 1, 2_147_483_629],
    [24, 1, 1_431_655_753],
  ];
  for (const [bits, channels, most] of cases)
    test(`${bits} bit, ${channels} channel(s): ${most} frames fit, one more does not`, () => {
      assert.equal(wavFrameLimit(channels, bits), most);
      const data = most * channels * (bits / 8);
      assert.ok(36 + data <= 0xffff_ffff);
      assert.ok(36 + data + channels * (bits / 8) > 0xffff_ffff);
      assert.deepEqual(sizes(wavHeader(most, channels, 48000, bits)), [36 + data, data]);
      assert.throws(() => wavHeader(most + 1, channels, 48000, bits), RangeError);
    });

  test('four hours at 96 kHz, 24 bit, stereo would wrap the sizes: refused', () => {
    const frames = 4 * 3600 * 96000;
    assert.ok(frames > wavFrameLimit(2, 24));
    assert.throws(() => wavHeader(frames, 2, 96000, 24), RangeError);
  });

  test('an ordinary file is untouched by the limit', () => {
    assert.deepEqual(sizes(wavHeader(48000, 2, 48000, 24)), [36 + 288000, 288000]);
    assert.deepEqual(sizes(wavHeader(0, 2, 48000, 16)), [36, 0]);
  });
});
