// The listening round trip the last calibration measured (ui/src/sound/listen/round_trip.ts).
// Stored as {"ms": 182.5, "spreadMs": 0.8, "takes": 3}; anything else reads as absent, so the
// player is asked to calibrate again rather than judged by a wrong delay.

import type { RoundTrip } from '../sound/listen/round_trip.ts';
import {
  isFiniteNumber,
  isRecord,
  parseJson,
  readText,
  writeJson,
  type MaybeStorage,
} from './storage_access.ts';
import { storeKeys } from './store_keys.ts';

/** No output and input together take a second; a longer figure is a broken measurement. */
const MAX_MS = 1000;
const MAX_TAKES = 100;

export function readRoundTrip(storage: MaybeStorage): RoundTrip | null {
  const text = readText(storage, storeKeys.roundTrip);
  const parsed = text === null ? null : parseJson(text);
  if (!parsed || !isRecord(parsed.value)) return null;
  const { ms, spreadMs, takes } = parsed.value;
  if (!isFiniteNumber(ms) || ms < 0 || ms > MAX_MS) return null;
  if (!isFiniteNumber(spreadMs) || spreadMs < 0 || spreadMs > MAX_MS) return null;
  if (!Number.isInteger(takes) || (takes as number) < 1 || (takes as number) > MAX_TAKES) return null;
  return { ms, spreadMs, takes: takes as number };
}

export function storeRoundTrip(storage: MaybeStorage, roundTrip: RoundTrip): void {
  writeJson(storage, storeKeys.roundTrip, {
    ms: roundTrip.ms,
    spreadMs: roundTrip.spreadMs,
    takes: roundTrip.takes,
  });
}
