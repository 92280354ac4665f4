// Start-up wiring only.
import { initCore } from './core/init_core.ts';

initCore().catch((error: unknown) => {
  console.error('WASM init failed', error);
});
