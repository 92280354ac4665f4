#!/usr/bin/env bash
# The own sounds' figures: onsets exported and live, decode-and-prepare time, memory; needs dist/.
set -euo pipefail
cd "$(dirname "$0")/../.."
node --import tsx bench/sounds/run.ts
