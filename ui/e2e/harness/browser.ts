// Headless Chromium for the page's browser tests: Debian's chromium driven by playwright-core.
// One browser per test file, a fresh context (and so a fresh localStorage) per test, and every
// page error and console error collected so a test can insist there were none.

import { chromium, type Browser, type BrowserContext, type Page } from 'playwright-core';

export const CHROMIUM_ARGS = [
  '--headless',
  '--no-sandbox',
  '--disable-gpu',
  '--disable-quic',
  '--no-first-run',
  '--disable-background-networking',
  '--disable-component-update',
  '--disable-sync',
  '--autoplay-policy=no-user-gesture-required',
];

export function launchBrowser(extraArgs: string[] = []): Promise<Browser> {
  return chromium.launch({
    executablePath: process.env.PENDALO_CHROMIUM ?? '/usr/bin/chromium',
    args: [...CHROMIUM_ARGS, ...extraArgs],
  });
}

export interface OpenedPage {
  context: BrowserContext;
  page: Page;
  /** Uncaught page errors and console errors, in order. */
  errors: string[];
  /** Every console message, for tests that look for a specific log line. */
  console: string[];
  close(): Promise<void>;
}

export interface OpenOptions {
  /** localStorage entries set before any script of the page runs. */
  storage?: Record<string, string>;
  viewport?: { width: number; height: number };
  /** Scripts evaluated before the page's own (test seams, fake clocks). */
  initScripts?: string[];
  hasTouch?: boolean;
  /** Don't navigate; the test calls page.goto itself. */
  noNavigate?: boolean;
}

export async function openPage(
  browser: Browser,
  url: string,
  options: OpenOptions = {},
): Promise<OpenedPage> {
  const context = await browser.newContext({
    viewport: options.viewport ?? { width: 1280, height: 800 },
    hasTouch: options.hasTouch ?? false,
  });
  if (options.storage) {
    await context.addInitScript((entries: Record<string, string>) => {
      // Only once per context, so a reload sees what the page itself stored since.
      if (sessionStorage.getItem('__seeded')) return;
      for (const [k, v] of Object.entries(entries)) localStorage.setItem(k, v);
      sessionStorage.setItem('__seeded', '1');
    }, options.storage);
  }
  for (const script of options.initScripts ?? []) await context.addInitScript(script);
  const page = await context.newPage();
  const errors: string[] = [];
  const consoleLines: string[] = [];
  page.on('pageerror', (error) => errors.push(`pageerror: ${error.message}`));
  page.on('console', (message) => {
    consoleLines.push(`${message.type()}: ${message.text()}`);
    if (message.type() === 'error') errors.push(`console: ${message.text()}`);
  });
  if (!options.noNavigate) await page.goto(url);
  return { context, page, errors, console: consoleLines, close: () => context.close() };
}
