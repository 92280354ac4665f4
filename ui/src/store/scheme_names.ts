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
