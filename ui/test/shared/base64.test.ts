import { test } from 'node:test';
import assert from 'node:assert/strict';
import { base64, bytesFromBase64 } from '../../src/shared/base64.ts';

test('base64 is the standard encoding for every length and every byte value', () => {
  // Every tail (none, one or two bytes past a whole group), every byte value in every position,
  // and a piece the size the export posts.
  const every = Uint8Array.from({ length: 256 * 3 + 2 }, (_, i) => (i * 7 + (i >> 8)) & 255);
  const piece = new Uint8Array(new Float32Array(Array.from({ length: 96000 }, (_, i) => Math.sin(i))).buffer);
  for (const bytes of [
    new Uint8Array(0),
    every.subarray(0, 1),
    every.subarray(0, 2),
    every.subarray(0, 3),
    every,
    every.subarray(1),
    piece,
  ]) {
    assert.equal(base64(bytes), Buffer.from(bytes).toString('base64'), `${bytes.length} bytes`);
    assert.deepEqual(bytesFromBase64(base64(bytes)), new Uint8Array(bytes), `${bytes.length} bytes back`);
  }
  // A view that starts inside its buffer reads its own bytes only.
  assert.equal(base64(every.subarray(5, 9)), Buffer.from(every.subarray(5, 9)).toString('base64'));
});

test('text that is not padded base64 decodes to nothing', () => {
  for (const text of ['QUJD=', 'QU=D', 'Q===', '=AAA', 'QUJ\u00e9', 'QU J', 'QUJDRA', 'QUJD\n']) {
    assert.equal(bytesFromBase64(text), null, JSON.stringify(text));
  }
});
