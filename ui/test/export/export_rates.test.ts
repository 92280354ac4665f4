// The page and the host check a track's rate against one list each; they must be the same list,
// and refuse in the same words.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { EXPORT_RATES, rateRefusal } from '../../src/export/export_request.ts';

const header = readFileSync(
  new URL('../../../host/include/pendalo/host/sound_format.hpp', import.meta.url),
  'utf8',
);

test("the page's rates are the host's", () => {
  const line = /export_rates = \{([^}]*)\}/.exec(header);
  assert.ok(line, 'the host header names its rates');
  assert.deepEqual(
    line[1]!.split(',').map((n) => Number(n.trim())),
    [...EXPORT_RATES],
  );
});

test('a refused rate is named as the host names it', () => {
  assert.equal(rateRefusal(22050), 'unknown sample rate 22050 (44100, 48000 or 96000)');
});
