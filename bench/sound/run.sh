#!/usr/bin/env bash
# The sound engine's figures (P1, P2, P5, the loudest chord, transitions); needs dist/.
set -euo pipefail
cd "$(dirname "$0")/../.."
node --import tsx bench/sound/run.ts
node --import tsx bench/sound/transitions.ts
