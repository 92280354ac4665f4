#!/usr/bin/env bash
# The store's figure: checking a stored 12-ball scene beside parsing its text.
set -euo pipefail
cd "$(dirname "$0")/../.."
node --import tsx bench/store/sanitize.bench.ts
