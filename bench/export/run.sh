#!/usr/bin/env bash
# The export's figures: speed, exactness (by onsets, by subtraction, and against a live
# recording) and peak in headless Chromium (needs dist/), the live stage's late beats beside the
# menu's Export…, then the command line's memory and speed with the real executable
# (EXPORT_MINUTES, default "10 60").
set -uo pipefail
cd "$(dirname "$0")/../.."
node --import tsx bench/export/speed.ts
node --import tsx bench/export/exactness.ts
node --import tsx bench/export/live_beside.ts
# shellcheck disable=SC2086
bash bench/export/memory.sh build/release/host/pendalo ${EXPORT_MINUTES:-10 60}
