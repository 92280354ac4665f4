#!/usr/bin/env bash
# The core's figures: instructions per call natively (callgrind: repeatable where wall time
# is not), the cost through the JS wrappers in Node and Chromium beside plain JS, and the
# module's size. Needs dist/ (bash scripts/build.sh).
set -euo pipefail
cd "$(dirname "$0")/../.."

cmake -S . -B build/bench -DCMAKE_BUILD_TYPE=Release -DPENDALO_BUILD_HOST=OFF -DBUILD_TESTING=OFF >/dev/null
cmake --build build/bench -j2 --target core_calls onset_detector_bench >/dev/null

calls=200000
echo "core natively: instructions per call (callgrind, $calls calls, release build)"
printf '  %-28s %10s\n' operation 'Ir/call'
for op in angle_at cos on_move beats_until_empty beats_until_one beats_until_subdivided; do
  fn=op_${op%_empty}; fn=${fn%_one}; fn=${fn%_subdivided}
  ir=$(valgrind --tool=callgrind --callgrind-out-file=/dev/null "--toggle-collect=*${fn}*" \
        build/bench/bench/core/core_calls "$op" "$calls" 2>&1 | sed -nE 's/.*Collected : ([0-9]+).*/\1/p')
  label=$op; [[ $op == cos ]] && label="std::cos (floor of angle_at)"
  printf '  %-28s %10.1f\n' "$label" "$(echo "$ir / $calls" | bc -l)"
done
echo

build/bench/bench/core/onset_detector_bench 60
echo

node --import tsx bench/core/wrappers_node.bench.ts
echo
node --import tsx bench/core/wrappers_browser.bench.ts
echo

wasm=dist/assets/metronome_core_bg-BAXsXO6A.wasm
echo "core module: $(stat -c %s "$wasm") bytes (goal <= 20480; an earlier build was 60503)"
