// Start-up wiring only.
import * as coreBinding from './core/index.ts';
import { initCore } from './core/index.ts';
import { exposeForTests } from './test_seam.ts';

exposeForTests('core', coreBinding);
exposeForTests('ready', initCore().then(
  () => true,
  (error: unknown) => {
    console.error('WASM init failed', error);
    return false;
  },
));
