// The wrapper costs in Node.
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import {
  WasmGesture,
  WasmMotion,
  WasmSchedule,
  initCore,
  CORE_MODULE_NAME,
} from '../../ui/src/core/index.ts';
import { formatReport, runWrapperBench } from './wrapper_bench.ts';

const bytes = new Uint8Array(
  readFileSync(join(import.meta.dirname ?? '.', '..', '..', 'dist', 'assets', CORE_MODULE_NAME)),
);
const core = await initCore(bytes);
console.log(
  formatReport(
    `Node ${process.version}`,
    runWrapperBench({ WasmGesture, WasmMotion, WasmSchedule, memory: core.memory }),
  ),
);
