// Browser tests of single modules (the sound engine, the renderer) run them in a page of
// their own: a test entry bundled on the fly and served under /assets/ beside the real core
// module, so `initCore` finds the module just as the product's script does.

import { build } from 'esbuild';
import type { Route } from './server.ts';

/** Bundles `entry` into one ES module (as text). */
export async function bundleForTest(entry: string): Promise<string> {
  const result = await build({
    entryPoints: [entry],
    bundle: true,
    format: 'esm',
    target: 'es2022',
    write: false,
    logLevel: 'warning',
  });
  return result.outputFiles[0]!.text;
}

/**
 * Routes that serve `entry` as /assets/<name>.js and a bare page /<name>.html that loads it.
 * Open `${server.url}<name>.html`.
 */
export async function testPageRoutes(name: string, entry: string, body = ''): Promise<Record<string, Route>> {
  const script = await bundleForTest(entry);
  const html =
    `<!doctype html><html><head><meta charset="utf-8"><link rel="icon" href="data:,">` +
    `</head><body>${body}<script type="module" src="./assets/${name}.js"></script></body></html>`;
  return {
    [`/assets/${name}.js`]: { type: 'text/javascript', body: script },
    [`/${name}.html`]: { type: 'text/html', body: html },
  };
}
