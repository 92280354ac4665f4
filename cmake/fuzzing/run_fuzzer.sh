#!/usr/bin/env bash
# run_fuzzer.sh <fuzz target> <seed folder> <dictionary or -> <work folder> [libFuzzer options]
# Runs one fuzz target from its seeds. What it learns goes to <work folder>/corpus, never into
# the repository; a finding (crash, sanitizer report, leak, broken rule, an input taking over
# 1 s) is kept in <work folder>/findings/ and makes the run fail.
set -uo pipefail
fuzzer=$1 seeds=$2 dict=$3 work=$4
shift 4
mkdir -p "$work/corpus" "$work/findings"
options=(-timeout=1 -rss_limit_mb=2048 -print_final_stats=1 "-artifact_prefix=$work/findings/")
[[ $dict == - ]] || options+=("-dict=$dict")
exec "$fuzzer" "${options[@]}" "$@" "$work/corpus" "$seeds"
