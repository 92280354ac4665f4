#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every suite: the native tests (core and
# host, through ctest), the page's unit tests, and the browser tests. Ends with one line
# "N passed, N failed, N skipped" summed over all suites, the tests that did not run named above
# it with their reasons, and before them every retake with its figures.
#
# How a test says it did not run or was taken again, in lines this script greps:
#   a native test exits with ctest's skip code (77) and prints "skipped: <reason>";
#   a node test skips with the reason "skipped: <reason>" (ui/e2e/harness/takes.ts);
#   a test taken a second time prints "retake: <test>: <figures>" (a node test as a diagnostic).
# Such a reason lies outside the product (no display server could start, no bus). A skip without
# one is a check of behaviour that did not run: under CI (CI=true) it fails the run.
#   scripts/test.sh                   everything
#   scripts/test.sh --only <folder>   that one folder of page tests alone (and its native tests,
#                                     when it holds a CMakeLists.txt), summed the same way, with no
#                                     setup or build: a check of this script's counting
set -uo pipefail
only=
if [[ ${1:-} == --only ]]; then only=${2:?--only takes a folder of page tests}; fi
cd "$(dirname "$0")/.."
logs=$(mktemp -d)
passed=0
failed=0
skipped=0
skips=()
retakes=()

# A test that did not run; `said` is the reason it gave, if any, which names one outside the
# product when it begins "skipped: ".
note_skip() {
  local name=$1 said=$2
  skipped=$((skipped + 1))
  if [[ $said == "skipped: "* ]]; then
    skips+=("$name: ${said#skipped: }")
  elif [[ ${CI:-} == true ]]; then
    skips+=("$name: ${said:-no reason} (no reason outside the product: a failure under CI)")
    failed=$((failed + 1))
  else
    skips+=("$name: ${said:-no reason} (no reason outside the product)")
  fi
}

finish() {
  if ((${#retakes[@]} > 0)); then
    echo "retakes: ${#retakes[@]}"
    printf '  %s\n' "${retakes[@]}"
  fi
  if ((${#skips[@]} > 0)); then
    echo "not run:"
    printf '  %s\n' "${skips[@]}"
  fi
  echo "$passed passed, $failed failed, $skipped skipped"
  [[ $failed -eq 0 ]]
  exit $?
}

# ctest closes with "NN% tests passed, F tests failed out of T", counting its skipped tests as
# passed, and lists those under "The following tests did not run:". Each test's own output, with
# its "skipped:" and "retake:" lines, is in the build folder's Testing/Temporary/LastTest.log.
ctest_suite() {
  local name=$1 build=$2
  shift 2
  ctest "$@" 2>&1 | tee "$logs/$name.log"
  local line f t
  line=$(grep -E 'tests passed, [0-9]+ tests? failed out of [0-9]+' "$logs/$name.log" | tail -1)
  if [[ -z $line ]]; then
    echo "ctest ($name) ran no test"; failed=$((failed + 1))
    return
  fi
  f=$(sed -E 's/.* ([0-9]+) tests? failed out of ([0-9]+).*/\1/' <<<"$line")
  t=$(sed -E 's/.* failed out of ([0-9]+).*/\1/' <<<"$line")
  local said=$logs/$name.said
  awk '/^[0-9]+\/[0-9]+ Test(ing)?: / { sub(/^[0-9]+\/[0-9]+ Test(ing)?: /, ""); test = $0; next }
       /^skipped: / { print "skipped\t" test "\t" $0 }
       /^retake: / { print "retake\t" test "\t" substr($0, 9) }' \
    "$build/Testing/Temporary/LastTest.log" >"$said" 2>/dev/null
  local n=0 test reason
  while IFS= read -r test; do
    reason=$(awk -F'\t' -v t="$test" '$1 == "skipped" && $2 == t { print $3; exit }' "$said")
    note_skip "$test" "$reason"
    n=$((n + 1))
  done < <(sed -nE 's/^[[:space:]]*[0-9]+ - (.+) \((Skipped|Disabled)\)$/\1/p' "$logs/$name.log")
  passed=$((passed + t - f - n)); failed=$((failed + f))
  while IFS=$'\t' read -r _ test reason; do retakes+=("$test: $reason"); done < <(grep '^retake' "$said")
}

# Node's test reporter closes with "ℹ pass N", "ℹ fail N", "ℹ cancelled N", "ℹ skipped N" and
# "ℹ todo N"; it marks a skipped test "﹣ <name> (<time>) # <reason>", a todo one
# "✔ <name> (<time>) # <reason>", and prints a diagnostic as "ℹ <text>".
node_suite() {
  local name=$1; shift
  node scripts/run-node-tests.mjs "$@" 2>&1 | tee "$logs/$name.log"
  local status=${PIPESTATUS[0]}
  local p f s
  p=$(node_count "$name" pass)
  f=$(($(node_count "$name" fail) + $(node_count "$name" cancelled)))
  s=$(($(node_count "$name" skipped) + $(node_count "$name" todo)))
  passed=$((passed + p)); failed=$((failed + f))
  if [[ $status -ne 0 && $f -eq 0 ]]; then echo "$name suite failed to run"; failed=$((failed + 1)); fi
  local n=0 test reason
  while IFS=$'\t' read -r test reason; do
    note_skip "$test" "$reason"
    n=$((n + 1))
  done < <(sed -nE 's/^ *(﹣|✔|✖) (.+) \([0-9.]+m?s\) # (.*)$/\2\t\3/p' "$logs/$name.log")
  for ((; n < s; n++)); do note_skip "a test of the $name suite" ""; done
  while IFS= read -r line; do retakes+=("$line"); done < <(sed -nE 's/^ *ℹ retake: //p' "$logs/$name.log")
}
node_count() { grep -E "^ℹ $2 [0-9]+" "$logs/$1.log" | tail -1 | awk '{print $3}' | grep . || echo 0; }

if [[ -n $only ]]; then
  node_suite "$(basename "$only")" "$only"
  # Native tests there too, when the folder is a CMake project of its own.
  if [[ -f $only/CMakeLists.txt ]]; then
    cmake -S "$only" -B "$logs/native" >/dev/null && ctest_suite native "$logs/native" --test-dir "$logs/native"
  fi
  finish
fi

if ! bash scripts/setup.sh || ! bash scripts/build.sh debug; then
  echo "setup or build failed"
  failed=$((failed + 1))
  finish
fi
npx tsc --noEmit -p tsconfig.json || { echo "type check failed"; failed=$((failed + 1)); }
# One style for C++ and TypeScript: a file the formatters would change counts as a failure.
if bash scripts/check-format.sh; then passed=$((passed + 1)); else echo "format check failed (bash scripts/format.sh mends it)"; failed=$((failed + 1)); fi


# The core's and the host's unit suites under AddressSanitizer and UndefinedBehaviorSanitizer
# (preset asan: the debug build, which is sanitized, with every report ending its test), then the
# rest of the native tests of the same build.
ctest_suite asan build/debug --preset asan
echo "sanitizer reports in the unit suites: $(grep -cE 'ERROR: (Address|Leak)Sanitizer|runtime error:' "$logs/asan.log")"
ctest_suite native build/debug --preset debug --label-exclude unit

# Each fuzz target for a few seconds on its seed corpus (preset fuzz); a finding fails it.
if cmake --preset fuzz >/dev/null && cmake --build --preset fuzz -j2; then
  ctest_suite fuzz build/fuzz --preset fuzz
else
  echo "fuzz build failed"; failed=$((failed + 1))
fi

node_suite unit ui/test
node_suite browser ui/e2e

# The host's portable rules and its Windows platform layer, cross-built for Windows
# (scripts/build.sh, preset "windows") and run under Wine. GoogleTest closes with
# "[  PASSED  ] N tests.", "[  SKIPPED ] N tests, listed below:" and, when some failed,
# "[  FAILED  ] N tests, listed below:"; a skipped case's own lines come between its
# "[ RUN      ]" and its "[  SKIPPED ]".
windows_suite() {
  local name=$1
  local exe=build/windows/host/$name.exe
  # A hang (a pipe call that never ends) fails the suite instead of stalling the test command.
  WINEPREFIX=$PWD/build/windows/wine-prefix WINEDEBUG=-all timeout 300 /usr/lib/wine/wine64 "$exe" 2>&1 |
    tr -d '\r' | tee "$logs/$name.log"
  local status=${PIPESTATUS[0]}
  local p f
  p=$(grep -E '^\[  PASSED  \] [0-9]+ tests?' "$logs/$name.log" | tail -1 | awk '{print $4}')
  f=$(grep -E '^\[  FAILED  \] [0-9]+ tests?, listed below' "$logs/$name.log" | tail -1 | awk '{print $4}')
  passed=$((passed + ${p:-0})); failed=$((failed + ${f:-0}))
  if [[ $status -ne 0 && ${f:-0} -eq 0 ]]; then echo "$name under Wine failed to run"; failed=$((failed + 1)); fi
  local test reason
  while IFS=$'\t' read -r test reason; do note_skip "$name $test" "$reason"; done < <(
    awk '/^\[ RUN      \] / { test = $4; reason = ""; next }
         /^skipped: / { reason = $0 }
         /^\[  SKIPPED \] .* \([0-9]+ ms\)$/ { print test "\t" reason }' "$logs/$name.log")
}
windows_suite host_portable_tests
windows_suite host_platform_tests

finish
