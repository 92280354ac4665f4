// What may sit in the store, as fast-check generators shared by the store's property tests:
// values that reach every branch of the checks (non-finite and negative numbers, -0, texts that
// look like numbers, JSON of every kind) and records shaped like each stored kind.

import fc from 'fast-check';

export const anyNumber = fc.oneof(
  fc.double(),
  fc.integer(),
  fc.constantFrom(-0, 0.5, -2.5, 1e308, -1e308, Number.NaN, Infinity, -Infinity),
);
export const anyValue = fc.oneof(
  anyNumber,
  fc.constantFrom(true, false, null, '1', 'true'),
  fc.string(),
  fc.jsonValue({ maxDepth: 2 }),
);
export const entryLike = fc.record(
  {
    x: anyValue,
    length: anyValue,
    material: anyValue,
    note: anyValue,
    offset: anyValue,
    voicing: anyValue,
    bpm: anyValue,
    angle: anyValue,
    playing: fc.oneof(fc.constant(true), anyValue),
    seq: anyValue,
    tone: anyValue,
    extra: anyValue,
  },
  { requiredKeys: [] },
);
export const entryList = fc.array(fc.oneof(entryLike, anyValue), { maxLength: 14 });
export const schemeLike = fc.record(
  {
    name: fc.oneof(fc.string(), fc.constantFrom(' A ', '  ', 'A', 'B'), anyValue),
    presets: fc.oneof(fc.array(anyValue, { maxLength: 12 }), anyValue),
    balls: fc.oneof(entryList, anyValue),
    savedAt: fc.oneof(fc.constantFrom(0, 1, 1), anyValue),
  },
  { requiredKeys: [] },
);
export const setLike = fc.record(
  {
    type: fc.oneof(fc.constantFrom('builtin', 'scheme'), anyValue),
    id: anyValue,
    name: anyValue,
  },
  { requiredKeys: [] },
);
