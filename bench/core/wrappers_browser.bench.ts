// The wrapper costs in headless Chromium.
import { join } from 'node:path';
import { launchBrowser, serveDist, testPageRoutes } from '../../ui/e2e/harness/index.ts';
import { formatReport, type WrapperReport } from './wrapper_bench.ts';

const routes = await testPageRoutes(
  'core-bench',
  join(import.meta.dirname ?? '.', 'wrappers_browser_entry.ts'),
);
const server = await serveDist(routes);
const browser = await launchBrowser();
try {
  const page = await browser.newPage();
  await page.goto(`${server.url}core-bench.html`);
  await page.waitForFunction(() => typeof (window as any).runBench === 'function');
  const report = (await page.evaluate(() => (window as any).runBench())) as WrapperReport;
  console.log(formatReport(`Chromium ${browser.version()}`, report));
} finally {
  await browser.close();
  await server.close();
}
