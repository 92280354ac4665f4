// The name a scheme is saved under. A typed name is kept (trimmed); an empty one gets the
// default "<word> <n>", numbered from the stored count plus one but never onto a name already
// in use: after a delete the count alone can repeat a stored name, and saving would then
// silently replace that scheme.

export function defaultSchemeName(word: string, storedNames: readonly string[]): string {
  const taken = new Set(storedNames);
  let n = storedNames.length + 1;
  while (taken.has(`${word} ${n}`)) n += 1;
  return `${word} ${n}`;
}

export function schemeNameToSave(typed: string, word: string, storedNames: readonly string[]): string {
  const trimmed = typed.trim();
  return trimmed === '' ? defaultSchemeName(word, storedNames) : trimmed;
}

/**
 * The name an imported scheme or routine is stored under: its own when free, else the first of
 * "<name> (2)", "<name> (3)" … that is free, so an import never replaces what the player keeps.
 */
export function freeName(name: string, takenNames: readonly string[]): string {
  const taken = new Set(takenNames);
  if (!taken.has(name)) return name;
  let n = 2;
  while (taken.has(`${name} (${n})`)) n += 1;
  return `${name} (${n})`;
}

/**
 * The name `direction` steps from `current` in a list of names, wrapping round; from a name not
 * in the list (or none), forward gives the first and backward the last. None for an empty list.
 */
export function neighbourName(
  names: readonly string[],
  current: string | null,
  direction: 1 | -1,
): string | null {
  if (names.length === 0) return null;
  const at = current === null ? -1 : names.indexOf(current);
  if (at < 0) return direction === 1 ? names[0]! : names[names.length - 1]!;
  return names[(at + direction + names.length) % names.length]!;
}
