export { launchBrowser, openPage, CHROMIUM_ARGS, type OpenedPage, type OpenOptions } from './browser.ts';
export { serveDist, DIST_DIR, type DistServer, type Route } from './server.ts';
export { bundleForTest, testPageRoutes } from './test_bundle.ts';
export {
  tapOutput,
  firstOnset,
  onsets,
  peakAbs,
  toneAmplitude,
  type AudioTap,
  type Recording,
} from './audio_tap.ts';
export { openTestPage, type TestPage } from './test_page.ts';
