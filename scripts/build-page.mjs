// Assembles the page in dist/ exactly as the host embeds it: index.html with the stylesheet
// inlined, the script bundled into one module under its fixed name, and the recordings.
// The core module is written to dist/assets by the wasm build.
import { build } from 'esbuild';
import { copyFileSync, mkdirSync, readFileSync, readdirSync, writeFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

const root = join(dirname(fileURLToPath(import.meta.url)), '..');
const dist = join(root, 'dist');
const ui = join(root, 'ui');
export const SCRIPT_NAME = 'index-C152pN25.js';

mkdirSync(join(dist, 'assets'), { recursive: true });
mkdirSync(join(dist, 'samples'), { recursive: true });

await build({
  entryPoints: [join(ui, 'src', 'main.ts')],
  outfile: join(dist, 'assets', SCRIPT_NAME),
  bundle: true,
  format: 'esm',
  target: 'es2022',
  minify: process.env.PENDALO_MINIFY !== '0',
  sourcemap: false,
  legalComments: 'none',
  logLevel: 'warning',
});

const css = readFileSync(join(ui, 'style.css'), 'utf8');
const html = readFileSync(join(ui, 'index.html'), 'utf8');
if (!html.includes('<!-- style -->')) throw new Error('ui/index.html lacks the <!-- style --> marker');
writeFileSync(join(dist, 'index.html'), html.replace('<!-- style -->', () => `<style>\n${css}</style>`));

for (const name of readdirSync(join(root, 'samples'))) {
  if (name.endsWith('.wav')) copyFileSync(join(root, 'samples', name), join(dist, 'samples', name));
}
