import { test } from 'node:test';
import assert from 'node:assert/strict';
import { neighbourName, schemeNameToSave } from '../../src/store/scheme_names.ts';

const cases: [string, string, string, string[], string][] = [
  ['an empty name numbers itself after the stored count', '', 'Scheme', ['A', 'B', 'C'], 'Scheme 4'],
  ['an all-space name counts as empty', '  \t ', 'Scheme', [], 'Scheme 1'],
  [
    'the default name skips a number in use instead of replacing that scheme',
    '',
    'Scheme',
    ['Scheme 3', 'Scheme 2'],
    'Scheme 4',
  ],
  [
    'it skips every number in use from the count upward',
    '',
    'Scheme',
    ['Scheme 4', 'X', 'Scheme 5'],
    'Scheme 6',
  ],
  ['names compare exactly: another letter case is not in use', '', 'Scheme', ['scheme 2'], 'Scheme 2'],
  ["the default word is the current language's", '', 'Esquema', ['Scheme 2', 'Esquema 1'], 'Esquema 3'],
  [
    'a typed name is kept, trimmed, even when it is in use',
    '  Scheme 1 ',
    'Scheme',
    ['Scheme 1'],
    'Scheme 1',
  ],
  ['inner spaces of a typed name stay', ' Slow  waltz ', 'Scheme', [], 'Slow  waltz'],
];

for (const [name, typed, word, stored, expected] of cases) {
  test(name, () => assert.equal(schemeNameToSave(typed, word, stored), expected));
}

test('stepping through saved names wraps round and starts at an end from anywhere else', () => {
  const names = ['C', 'B', 'A'];
  const cases: [string | null, 1 | -1, string | null][] = [
    ['C', 1, 'B'],
    ['A', 1, 'C'],
    ['C', -1, 'A'],
    ['B', -1, 'C'],
    [null, 1, 'C'],
    [null, -1, 'A'],
    ['gone', 1, 'C'],
  ];
  for (const [current, direction, expected] of cases) {
    assert.equal(neighbourName(names, current, direction), expected, `${current} ${direction}`);
  }
  assert.equal(neighbourName([], 'A', 1), null);
});
