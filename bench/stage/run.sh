#!/usr/bin/env bash
# The stage's figures: the frame cost (P3) and the heap over 10 000 frames in headless Chromium,
# the audio-visual alignment of a swinging ball, and the picture on the heard clock. Needs dist/.
set -euo pipefail
cd "$(dirname "$0")/../.."
node --import tsx bench/stage/stage.bench.ts
node --import tsx bench/stage/heard.bench.ts
