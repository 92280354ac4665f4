// A test page of its own (see testPageRoutes) in a browser of its own, for one test file: open
// it before the tests and close it after them, with no console error left behind.

import assert from 'node:assert/strict';
import type { Page } from 'playwright-core';
import { launchBrowser, openPage } from './browser.ts';
import { serveDist } from './server.ts';
import { testPageRoutes } from './test_bundle.ts';

export interface TestPage {
  page: Page;
  /** Fails on any error the page logged, then closes page, server and browser. */
  close(): Promise<void>;
}

/** Serves `entry` as /<name>.html and waits until `window[global]` exists and, where it has a
 *  `ready` flag, until that is set. */
export async function openTestPage(name: string, entry: string, global: string): Promise<TestPage> {
  const browser = await launchBrowser();
  const server = await serveDist(await testPageRoutes(name, entry));
  const opened = await openPage(browser, `${server.url}${name}.html`);
  await opened.page.waitForFunction((g) => {
    const seam = (window as any)[g];
    return seam !== undefined && (seam.ready ?? true);
  }, global);
  return {
    page: opened.page,
    async close() {
      try {
        assert.deepEqual(opened.errors, []);
      } finally {
        await opened.close();
        await server.close();
        await browser.close();
      }
    },
  };
}
