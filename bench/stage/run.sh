#!/usr/bin/env bash
# The stage's figures: the frame cost (P3) and the heap over 10 000 frames in headless Chromium,
# and the audio-visual alignment of a swinging ball. Needs dist/ (bash scripts/build.sh).
set -euo pipefail
cd "$(dirname "$0")/../.."
node --import tsx bench/stage/stage.bench.ts
