import { test } from 'node:test';
import assert from 'node:assert/strict';
import { applyAccessibleTexts } from '../../../src/stage/input/accessible_texts.ts';
import { pageTexts } from '../../../src/page_ports.ts';
import { useLanguage } from '../../../src/texts/localisation.ts';

test("the page's language follows the texts', so a reader picks the matching voice", () => {
  const labels = new Map<string, string>();
  const picker = {
    getAttribute: () => labels.get('materials-menu') ?? null,
    setAttribute: (_: string, v: string) => labels.set('materials-menu', v),
  };
  const doc = {
    documentElement: { lang: 'en' },
    getElementById: (id: string) => (id === 'materials-menu' ? picker : null),
  };
  try {
    for (const [language, name] of [
      ['es', 'Instrumentos'],
      ['en', 'Instruments'],
    ] as const) {
      useLanguage(language);
      applyAccessibleTexts(doc as unknown as Document, pageTexts);
      assert.equal(doc.documentElement.lang, language);
      assert.equal(labels.get('materials-menu'), name);
    }
  } finally {
    useLanguage('en');
  }
});
