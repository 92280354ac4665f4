import { test } from 'node:test';
import assert from 'node:assert/strict';
import { tooLongText } from '../../src/menu/export_dialog.ts';
import { browserExportPort, hostExportPort } from '../../src/menu/export_targets.ts';
import { wavFrameLimit } from '../../src/export/wav_bytes.ts';
import { useLanguage } from '../../src/texts/localisation.ts';

test('a track too long for a WAV is refused in words, in both languages, with what fits and what was asked', () => {
  // Three hours at 96 kHz, 24 bit, stereo; at most 2 h 4 min 16 s fit.
  const limit = wavFrameLimit(2, 24);
  const frames = 3 * 3600 * 96000;
  const cases: ['en' | 'es', string][] = [
    [
      'en',
      'Too long for a WAV file (at most 4 GiB); at this sample rate and bit depth it holds at most 2:04:16, ' +
        'and this track lasts 3:00:00. Choose a shorter length, a lower rate or 16 bit; no file was made.',
    ],
    [
      'es',
      'Demasiado larga para un archivo WAV (4 GiB como máximo); con esta frecuencia y profundidad admite como ' +
        'mucho 2:04:16, y esta pista dura 3:00:00. Elija una duración menor, una frecuencia más baja o 16 bits; ' +
        'no se creó ningún archivo.',
    ],
  ];
  try {
    for (const [language, text] of cases) {
      useLanguage(language);
      assert.equal(tooLongText(limit, frames, 96000), text);
    }
    // 16 bit at 44.1 kHz holds longer: the limit follows the depth and the rate.
    useLanguage('en');
    assert.match(tooLongText(wavFrameLimit(2, 16), 5 * 3600 * 44100, 44100), /at most 6:45:47, .* 5:00:00\./);
  } finally {
    useLanguage('en');
  }
});

test('the host and the browser refuse the same over-long WAV before it renders; a FLAC has no such limit in the host', () => {
  const channel = { postMessage: async () => ({ ok: true }) };
  const host = hostExportPort(channel);
  const browser = browserExportPort({} as Document);
  for (const [format, bits] of [
    ['wav16', 16],
    ['wav24', 24],
  ] as const) {
    assert.equal(host.frameLimit(format), wavFrameLimit(2, bits), `${format} in the host`);
    assert.equal(browser.frameLimit(format), wavFrameLimit(2, bits), `${format} in a browser`);
  }
  assert.equal(host.frameLimit('flac'), null);
});
