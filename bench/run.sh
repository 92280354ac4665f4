#!/usr/bin/env bash
# Runs every benchmark and prints its figures. Each area has its own bench/<area>/run.sh.
# Figures, never pass/fail: these machines are shared and noisy.
set -uo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh >/dev/null
bash scripts/build.sh release >/dev/null || { echo "build failed"; exit 1; }
status=0
for script in bench/*/run.sh; do
  echo "=== ${script%/run.sh}"
  bash "$script" || { echo "(failed: $script)"; status=1; }
  echo
done
exit $status
