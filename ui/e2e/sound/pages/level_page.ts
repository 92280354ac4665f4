// Test page: the master's output level, rendered offline (see level_cases).
import { loneBeats, loudPeaks } from './level_cases.ts';

(window as any).__level = { loudPeaks, loneBeats, ready: true };
