#!/usr/bin/env bash
# The practice tools' figures: the tempo trainer over ten minutes of 12 balls in ratios.
set -euo pipefail
cd "$(dirname "$0")/../.."
node --import tsx bench/practice/trainer.bench.ts
