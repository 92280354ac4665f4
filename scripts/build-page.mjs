// Assembles the page in dist/ exactly as the host embeds it: index.html with the stylesheet
// inlined, the script bundled into one module under its fixed name, the Journal's view and plots
// and the Timing tab's plots in modules of their own that the page loads only when their tab
// opens, and the recordings.
// The core module is written to dist/assets by the wasm build.
import { build } from 'esbuild';
import { copyFileSync, existsSync, mkdirSync, readFileSync, readdirSync, writeFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

const root = join(dirname(fileURLToPath(import.meta.url)), '..');
const dist = join(root, 'dist');
const ui = join(root, 'ui');
export const SCRIPT_NAME = 'index-C152pN25.js';
/** The Journal's view and plots, loaded by the page beside its own script (ui/src/menu/journal_view_loader.ts
 *  asks for this name). */
export const PLOTS_NAME = 'journal-plots.js';
/** The Timing tab's plots, loaded the same way (ui/src/menu/timing_plots_loader.ts). */
export const TIMING_PLOTS_NAME = 'timing-plots.js';

mkdirSync(join(dist, 'assets'), { recursive: true });
mkdirSync(join(dist, 'samples'), { recursive: true });

const bundle = {
  bundle: true,
  format: 'esm',
  target: 'es2022',
  minify: process.env.PENDALO_MINIFY !== '0',
  sourcemap: false,
  legalComments: 'none',
  logLevel: 'warning',
};
await build({
  ...bundle,
  entryPoints: [join(ui, 'src', 'main.ts')],
  outfile: join(dist, 'assets', SCRIPT_NAME),
});
// uPlot makes its number format from navigator.language when it loads; WebKitGTK names the
// POSIX locale ("C", under LANG=C) there, which Intl refuses, and the module would not load. The
// plots' numbers (minutes, tempos) read the same in every locale, so the format's locale is fixed.
// Remove this once uPlot takes the locale from its options or survives an invalid one.
const UPLOT_LOCALE = "new Intl.NumberFormat(domEnv ? nav.language : 'en-US')";
const uplotLocale = {
  name: 'uplot-locale',
  setup(b) {
    b.onLoad({ filter: /uPlot\.esm\.js$/ }, (args) => {
      const text = readFileSync(args.path, 'utf8');
      if (!text.includes(UPLOT_LOCALE)) throw new Error(`uPlot no longer reads: ${UPLOT_LOCALE}`);
      return { contents: text.replace(UPLOT_LOCALE, "new Intl.NumberFormat('en-US')"), loader: 'js' };
    });
  },
};
for (const [entry, name] of [
  ['journal_view.ts', PLOTS_NAME],
  ['timing_plots.ts', TIMING_PLOTS_NAME],
]) {
  await build({
    ...bundle,
    entryPoints: [join(ui, 'src', 'menu', entry)],
    outfile: join(dist, 'assets', name),
    loader: { '.css': 'text' },
    plugins: [uplotLocale],
  });
}

// The menu sheet keeps its markup and look in files of its own beside the stage's.
const readOptional = (name) => (existsSync(join(ui, name)) ? readFileSync(join(ui, name), 'utf8') : '');
const css = readFileSync(join(ui, 'style.css'), 'utf8') + readOptional('menu.css');
let html = readFileSync(join(ui, 'index.html'), 'utf8');
if (!html.includes('<!-- style -->')) throw new Error('ui/index.html lacks the <!-- style --> marker');
html = html.replace('<!-- style -->', () => `<style>\n${css}</style>`);
html = html.replace('<!-- menu -->', () => readOptional('menu.html'));
writeFileSync(join(dist, 'index.html'), html);

for (const name of readdirSync(join(root, 'samples'))) {
  if (name.endsWith('.wav')) copyFileSync(join(root, 'samples', name), join(dist, 'samples', name));
}
