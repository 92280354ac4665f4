#!/usr/bin/env bash
# The library's figure: checking a stored 12-ball scene beside parsing its text.
set -euo pipefail
cd "$(dirname "$0")/../.."
node --import tsx bench/library/sanitize.bench.ts
