#!/usr/bin/env bash
# The performance plan's figures: each source of the table played live and exported, side by
# side (needs dist/).
set -uo pipefail
cd "$(dirname "$0")/../.."
node --import tsx bench/plan/live_and_file.ts
