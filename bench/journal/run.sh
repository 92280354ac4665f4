#!/usr/bin/env bash
# The practice journal's figures: the start-up script with and without its code, first frame,
# opening the Journal with 2,000 sessions, bytes per session. Needs dist/ built.
set -euo pipefail
cd "$(dirname "$0")/../.."
node --import tsx bench/journal/journal.bench.ts
