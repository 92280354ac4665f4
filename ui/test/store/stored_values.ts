// What may sit in the store, as fast-check generators shared by the store's property tests:
// values that reach every branch of the checks (non-finite and negative numbers, -0, texts that
// look like numbers, JSON of every kind), records shaped like each stored kind with every field
// it stores, and valid values of each kind, drawn from the ranges alone.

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
/** A number near a range as well as anywhere: halves, ends and just past them. */
export const numberNear = (lo: number, hi: number) =>
  fc.oneof(
    anyNumber,
    fc.double({ min: lo - 2, max: hi + 2, noNaN: true }),
    fc
      .integer({ min: Math.max(-1e9, Math.floor(lo) - 2), max: Math.min(1e9, Math.ceil(hi) + 2) })
      .map((n) => n + 0.5),
  );
const accentsLike = fc.oneof(fc.array(numberNear(0, 3), { maxLength: 14 }), anyValue);
export const entryLike = fc.record(
  {
    x: fc.oneof(numberNear(0, 1), anyValue),
    length: fc.oneof(numberNear(0.02, 0.9), anyValue),
    material: anyValue,
    note: anyValue,
    offset: fc.oneof(numberNear(0, 0.99), anyValue),
    voicing: anyValue,
    bpm: fc.oneof(numberNear(1, 300), anyValue),
    angle: fc.oneof(numberNear(-2, 2), anyValue),
    playing: fc.oneof(fc.constant(true), anyValue),
    seq: anyValue,
    tone: anyValue,
    subdivision: fc.oneof(numberNear(1, 8), anyValue),
    accents: accentsLike,
    extra: anyValue,
  },
  { requiredKeys: [] },
);
export const entryList = fc.array(fc.oneof(entryLike, anyValue), { maxLength: 14 });
/** As plain records: fast-check may draw records without a prototype, which no read gives. */
const plain = <T>(value: T): T => JSON.parse(JSON.stringify(value)) as T;
const whole = (lo: number, hi: number) => fc.integer({ min: lo, max: hi });
const real = (lo: number, hi: number) => fc.double({ min: lo, max: hi, noNaN: true }).map((v) => v + 0);
export const validEntry = fc
  .record(
    {
      x: real(0, 1),
      length: real(0.02, 0.9),
      material: whole(0, 12),
      note: whole(0, 25),
      offset: real(0, 0.99),
      voicing: whole(0, 5),
      bpm: real(1, 300),
      angle: real(-Math.PI / 2, Math.PI / 2),
      playing: fc.constant(true as const),
      seq: whole(1, 1e6),
      tone: whole(0, 25),
      subdivision: whole(1, 8),
      accents: fc.array(fc.constantFrom(0, 1, 2, 3), { minLength: 1, maxLength: 12 }),
    },
    { requiredKeys: ['x', 'length', 'material'] },
  )
  .map(plain);
export const settingsLike = fc.record(
  { musical: anyValue, measure: fc.oneof(numberNear(1, 12), anyValue), accent: anyValue },
  { requiredKeys: [] },
);
export const validSettings = fc.record({
  musical: fc.boolean(),
  measure: whole(1, 12),
  accent: fc.constantFrom('ring', 'soft', 'off'),
});
export const practiceLike = fc.record(
  {
    countIn: fc.oneof(numberNear(0, 2), anyValue),
    trainer: fc.oneof(
      fc.record(
        {
          on: fc.oneof(fc.constant(true), anyValue),
          step: fc.oneof(numberNear(-20, 20), anyValue),
          every: fc.oneof(numberNear(1, 600), anyValue),
          unit: fc.oneof(fc.constantFrom('bars', 'seconds'), anyValue),
          target: fc.oneof(numberNear(1, 300), anyValue),
        },
        { requiredKeys: [] },
      ),
      anyValue,
    ),
    gap: fc.oneof(
      fc.record(
        {
          on: fc.oneof(fc.constant(true), anyValue),
          play: fc.oneof(numberNear(1, 16), anyValue),
          mute: fc.oneof(numberNear(0, 16), anyValue),
          random: fc.oneof(numberNear(0, 90), anyValue),
        },
        { requiredKeys: [] },
      ),
      anyValue,
    ),
    timer: fc.oneof(fc.record({ minutes: fc.oneof(numberNear(0, 180), anyValue) }), anyValue),
  },
  { requiredKeys: [] },
);
export const validPractice = fc
  .oneof(fc.constant('bars' as const), fc.constant('seconds' as const))
  .chain((unit) =>
    fc.record({
      countIn: whole(0, 2),
      trainer: fc.record({
        on: fc.boolean(),
        step: real(-20, 20),
        every: whole(1, unit === 'bars' ? 64 : 600),
        unit: fc.constant(unit),
        target: real(1, 300),
      }),
      gap: fc.record({ on: fc.boolean(), play: whole(1, 16), mute: whole(0, 16), random: real(0, 90) }),
      timer: fc.record({ minutes: whole(0, 180) }),
    }),
  )
  .map(plain);
const trimmedName = fc.string({ minLength: 1 }).filter((s) => s.trim() === s && s !== '');
export const validPresets = fc
  .array(whole(1, 300), { maxLength: 12 })
  .map((list) => list.sort((a, b) => a - b));
/** Valid schemes, named apart and newest first, as the list is kept. */
export const validSchemes = fc
  .uniqueArray(
    fc.record(
      {
        name: trimmedName,
        presets: validPresets,
        balls: fc.array(validEntry, { maxLength: 4 }),
        savedAt: fc.integer({ min: 0, max: 1e13 }),
        settings: validSettings,
        practice: validPractice,
      },
      { requiredKeys: ['name', 'presets', 'balls', 'savedAt'] },
    ),
    { selector: (s) => s.name, maxLength: 4 },
  )
  .map((list) => plain(list.sort((a, b) => b.savedAt - a.savedAt)));
export const schemeLike = fc.record(
  {
    name: fc.oneof(fc.string(), fc.constantFrom(' A ', '  ', 'A', 'B'), anyValue),
    presets: fc.oneof(fc.array(anyValue, { maxLength: 12 }), anyValue),
    balls: fc.oneof(entryList, anyValue),
    savedAt: fc.oneof(fc.constantFrom(0, 1, 1), anyValue),
    settings: fc.oneof(settingsLike, anyValue),
    practice: fc.oneof(practiceLike, anyValue),
  },
  { requiredKeys: [] },
);
const partLength = fc.oneof(
  whole(1, 999).map((bars) => ({ kind: 'bars' as const, bars })),
  whole(1, 600).map((minutes) => ({ kind: 'minutes' as const, minutes })),
  fc.constant({ kind: 'open' as const }),
);
export const validRoutines = fc
  .array(
    fc.record({
      name: trimmedName,
      parts: fc.array(fc.record({ scheme: trimmedName, length: partLength, tempo: whole(50, 150) }), {
        maxLength: 5,
      }),
      loop: fc.boolean(),
    }),
    { maxLength: 4 },
  )
  .map(plain);
export const partLike = fc.oneof(
  fc.record(
    {
      scheme: fc.oneof(trimmedName, fc.constantFrom(' A ', '  '), anyValue),
      bars: fc.oneof(numberNear(1, 999), anyValue),
      minutes: fc.oneof(numberNear(1, 600), anyValue),
      tempo: fc.oneof(numberNear(50, 150), anyValue),
    },
    { requiredKeys: [] },
  ),
  anyValue,
);
export const routineLike = fc.record(
  {
    name: fc.oneof(trimmedName, fc.constantFrom(' A ', '  '), anyValue),
    parts: fc.oneof(fc.array(partLike, { maxLength: 5 }), anyValue),
    loop: fc.oneof(fc.boolean(), anyValue),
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
