import { test } from 'node:test';
import assert from 'node:assert/strict';
import { hostExportPort } from '../../src/menu/export_targets.ts';
import { hostFilePort } from '../../src/menu/file_port.ts';
import { useLanguage } from '../../src/texts/localisation.ts';

// The host asks before it replaces a file the save dialog did not ask about; it has no texts of
// its own, so a save and an export each carry the question in the language the page speaks.
test('a save and an export hand the host its replace question in the language in use', async () => {
  const cases: ['en' | 'es', Record<string, string>][] = [
    [
      'en',
      {
        replaceQuestion: 'A file named “{name}” already exists. Do you want to replace it?',
        replaceDetail: 'Replacing it will overwrite its contents.',
        replaceCancel: 'Cancel',
        replaceConfirm: 'Replace',
      },
    ],
    [
      'es',
      {
        replaceQuestion: 'Ya existe un archivo llamado «{name}». ¿Quiere reemplazarlo?',
        replaceDetail: 'Si lo reemplaza, se sobrescribirá su contenido.',
        replaceCancel: 'Cancelar',
        replaceConfirm: 'Reemplazar',
      },
    ],
  ];
  const sent: Record<string, unknown>[] = [];
  const channel = {
    postMessage: async (message: unknown) => {
      sent.push(message as Record<string, unknown>);
      return JSON.stringify({ cancelled: true });
    },
  };
  try {
    for (const [language, texts] of cases) {
      useLanguage(language);
      sent.length = 0;
      await hostFilePort({} as Window, channel).save('groove', '{}');
      await hostExportPort(channel).begin('click', 'wav24', 48000);
      assert.deepEqual(
        sent.map((message) => message.op),
        ['save', 'exportBegin'],
      );
      for (const message of sent) {
        for (const [key, text] of Object.entries(texts))
          assert.equal(message[key], text, `${language} ${key}`);
      }
    }
  } finally {
    useLanguage('en');
  }
});
