// The wrapper costs in Chromium: loaded as a test page beside the real core module.
import { WasmGesture, WasmMotion, WasmSchedule, initCore } from '../../ui/src/core/index.ts';
import { runWrapperBench } from './wrapper_bench.ts';

(window as any).runBench = async () => {
  const core = await initCore();
  return runWrapperBench({ WasmGesture, WasmMotion, WasmSchedule, memory: core.memory });
};
