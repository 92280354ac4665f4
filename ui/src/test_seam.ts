// Tests in the browser reach a few live objects of the page through `window.__pendalo`.
// Reading it changes nothing; the page never reads it back.

type Seam = Record<string, unknown>;

export function exposeForTests(name: string, value: unknown): void {
  const g = globalThis as unknown as { __pendalo?: Seam };
  (g.__pendalo ??= {})[name] = value;
}
