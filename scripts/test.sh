#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every suite: the native tests (core and
# host, through ctest), the page's unit tests, and the browser tests. Ends with one line
# "N passed, N failed" summed over all suites.
set -uo pipefail
cd "$(dirname "$0")/.."
logs=$(mktemp -d)
passed=0
failed=0

finish() {
  echo "$passed passed, $failed failed"
  [[ $failed -eq 0 ]]
  exit $?
}

if ! bash scripts/setup.sh || ! bash scripts/build.sh debug; then
  echo "setup or build failed"
  failed=$((failed + 1))
  finish
fi
npx tsc --noEmit -p tsconfig.json || { echo "type check failed"; failed=$((failed + 1)); }
# One style for C++ and TypeScript: a file the formatters would change counts as a failure.
if bash scripts/check-format.sh; then passed=$((passed + 1)); else echo "format check failed (bash scripts/format.sh mends it)"; failed=$((failed + 1)); fi

# ctest closes with "NN% tests passed, F tests failed out of T".
ctest_suite() {
  local name=$1
  shift
  ctest "$@" 2>&1 | tee "$logs/$name.log"
  local line f t
  line=$(grep -E 'tests passed, [0-9]+ tests? failed out of [0-9]+' "$logs/$name.log" | tail -1)
  if [[ -n $line ]]; then
    f=$(sed -E 's/.* ([0-9]+) tests? failed out of ([0-9]+).*/\1/' <<<"$line")
    t=$(sed -E 's/.* failed out of ([0-9]+).*/\1/' <<<"$line")
    passed=$((passed + t - f)); failed=$((failed + f))
  else
    echo "ctest ($name) ran no test"; failed=$((failed + 1))
  fi
}

# The core's and the host's unit suites under AddressSanitizer and UndefinedBehaviorSanitizer
# (preset asan: the debug build, which is sanitized, with every report ending its test), then the
# rest of the native tests of the same build.
ctest_suite asan --preset asan
echo "sanitizer reports in the unit suites: $(grep -cE 'ERROR: (Address|Leak)Sanitizer|runtime error:' "$logs/asan.log")"
ctest_suite native --preset debug --label-exclude unit

# Each fuzz target for a few seconds on its seed corpus (preset fuzz); a finding fails it.
if cmake --preset fuzz >/dev/null && cmake --build --preset fuzz -j2; then
  ctest_suite fuzz --preset fuzz
else
  echo "fuzz build failed"; failed=$((failed + 1))
fi

# Node's test reporter closes with "ℹ pass N" and "ℹ fail N".
node_suite() {
  local name=$1; shift
  node scripts/run-node-tests.mjs "$@" 2>&1 | tee "$logs/$name.log"
  local status=${PIPESTATUS[0]}
  local p f
  p=$(grep -E '^ℹ pass [0-9]+' "$logs/$name.log" | tail -1 | awk '{print $3}')
  f=$(grep -E '^ℹ fail [0-9]+' "$logs/$name.log" | tail -1 | awk '{print $3}')
  passed=$((passed + ${p:-0})); failed=$((failed + ${f:-0}))
  if [[ $status -ne 0 && ${f:-0} -eq 0 ]]; then echo "$name suite failed to run"; failed=$((failed + 1)); fi
}
node_suite unit ui/test
node_suite browser ui/e2e

# The host's portable rules and its Windows platform layer, cross-built for Windows
# (scripts/build.sh, preset "windows") and run under Wine. GoogleTest closes with
# "[  PASSED  ] N tests." and, when some failed, "[  FAILED  ] N tests, listed below:".
windows_suite() {
  local name=$1
  local exe=build/windows/host/$name.exe
  # A hang (a pipe call that never ends) fails the suite instead of stalling the test command.
  WINEPREFIX=$PWD/build/windows/wine-prefix WINEDEBUG=-all timeout 300 /usr/lib/wine/wine64 "$exe" 2>&1 |
    tee "$logs/$name.log"
  local status=${PIPESTATUS[0]}
  local p f
  p=$(grep -E '^\[  PASSED  \] [0-9]+ tests?' "$logs/$name.log" | tail -1 | awk '{print $4}')
  f=$(grep -E '^\[  FAILED  \] [0-9]+ tests?, listed below' "$logs/$name.log" | tail -1 | awk '{print $4}')
  passed=$((passed + ${p:-0})); failed=$((failed + ${f:-0}))
  if [[ $status -ne 0 && ${f:-0} -eq 0 ]]; then echo "$name under Wine failed to run"; failed=$((failed + 1)); fi
}
windows_suite host_portable_tests
windows_suite host_platform_tests

finish
