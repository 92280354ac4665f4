#!/usr/bin/env bash
# Runs every fuzz target (preset fuzz, cmake/fuzzing.cmake) for its fixed number of executions
# from its seed corpus: 10,000,000 for the core's exports, 1,000,000 for the others.
# PENDALO_FUZZ_SCALE scales every count (0.01 runs a hundredth). Prints, per target, the
# executions, executions per second, coverage (edges and features), the corpus grown and the
# findings: crashes, sanitizer reports, leaks, broken rules and inputs over 1 s, each kept under
# build/fuzz/bench-runs/<target>/findings/. Figures, never pass/fail.
set -uo pipefail
cd "$(dirname "$0")/../.."
scale=${PENDALO_FUZZ_SCALE:-1}
if ! { cmake --preset fuzz >/dev/null && cmake --build --preset fuzz -j2 >/dev/null; }; then
  echo "fuzz build failed"
  exit 1
fi

# libFuzzer's closing figures (-print_final_stats) and its last status line.
final_stat() { grep -oP "stat::$1: +\\K[0-9]+" "$2" | tail -1; }
status_field() { grep -oP "$1: \\K[0-9]+" <<<"$2"; }

printf '%-13s %11s %8s %6s %9s %7s %9s\n' target executions exec/s edges features corpus findings
total_findings=0
while IFS=$'\t' read -r name runs binary seeds dict; do
  count=$(awk -v r="$runs" -v s="$scale" 'BEGIN { n = int(r * s); print (n < 1 ? 1 : n) }')
  work=build/fuzz/bench-runs/$name
  rm -rf "$work"
  log=$work.log
  mkdir -p "$work"
  started=$(date +%s.%N)
  bash cmake/fuzzing/run_fuzzer.sh "$binary" "$seeds" "$dict" "$work" -runs="$count" >"$log" 2>&1
  ended=$(date +%s.%N)
  executions=$(final_stat number_of_executed_units "$log")
  # libFuzzer's own figure is whole executions per whole second, 0 for a run under a second.
  speed=$(awk -v n="${executions:-0}" -v a="$started" -v b="$ended" 'BEGIN { printf "%.0f", n / (b - a) }')
  last=$(grep -E '^#[0-9]+' "$log" | tail -1)
  findings=$(find "$work/findings" -type f | wc -l)
  total_findings=$((total_findings + findings))
  printf '%-13s %11s %8s %6s %9s %7s %9s\n' "$name" "$executions" "$speed" "$(status_field cov "$last")" \
    "$(status_field ft "$last")" "$(status_field corp "$last")" "$findings"
  for kept in "$work"/findings/*; do [[ -e $kept ]] && echo "  finding: $kept"; done
done <build/fuzz/fuzzers.txt
echo "scale $scale of the fixed counts; $total_findings findings"
