#!/usr/bin/env bash
# The test command as CI runs it (CI=true), in a fresh clone of this repository's committed
# state, beside six busy loops (or none): prints what did not run and what was taken again, the
# counts of each, the test command's own last line, and the load the run met.
#   bench/tests/loaded_run.sh [--idle] [--dry] [--at <commit>]
#     --idle        no busy loops beside it (the idle figure)
#     --dry         one small suite of known outcome (bench/tests/counted, page and native
#                   tests) instead of every suite: checks this script and the test command's
#                   counting in a minute
#     --at <commit> that commit instead of HEAD (a figure from before a change)
# LOOPS=<n> sets the number of busy loops (6). The whole run takes an hour or more on a loaded
# machine; it leaves the machine as it found it (the loops and the clone go when it ends).
set -uo pipefail
repo=$(cd "$(dirname "$0")/../.." && pwd)
loops=${LOOPS:-6}
dry=0
at=HEAD
while (($# > 0)); do
  case $1 in
    --idle) loops=0 ;;
    --dry) dry=1 ;;
    --at) at=${2:?--at takes a commit}; shift ;;
    *) echo "unknown option: $1" >&2; exit 2 ;;
  esac
  shift
done

work=$(mktemp -d /tmp/pendalo-loaded-XXXXXX)
busy=()
sampler=
cleanup() {
  for pid in "${busy[@]}" $sampler; do kill "$pid" 2>/dev/null; done
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

commit=$(git -C "$repo" rev-parse --verify "$at^{commit}") || { echo "no commit $at" >&2; exit 2; }
git clone --quiet --no-checkout "$repo" "$work/pendalo" && git -C "$work/pendalo" checkout --quiet "$commit" ||
  { echo "the clone failed" >&2; exit 1; }
echo "fresh clone of $(git -C "$repo" log -1 --format='%h %s' "$commit")"

if ((dry)); then
  # The small suite needs the page's tools, not a build: this tree's, when it has them.
  if [[ -d $repo/node_modules ]]; then
    ln -s "$repo/node_modules" "$work/pendalo/node_modules"
  else
    (cd "$work/pendalo" && npm ci --no-audit --no-fund >/dev/null) || { echo "npm ci failed" >&2; exit 1; }
  fi
  command=(bash scripts/test.sh --only bench/tests/counted)
else
  command=(bash scripts/test.sh)
fi

for ((i = 0; i < loops; i++)); do
  (while :; do :; done) &
  busy+=($!)
done
# The one-minute load average every ten seconds, for the figures.
(while :; do cut -d' ' -f1 /proc/loadavg; sleep 10; done) >"$work/load" &
sampler=$!

echo "running ${command[*]} with CI=true beside $loops busy loops on $(nproc) cores"
start=$SECONDS
(cd "$work/pendalo" && CI=true "${command[@]}") >"$work/run.log" 2>&1
status=$?
minutes=$(((SECONDS - start) / 60))
for pid in "${busy[@]}"; do kill "$pid" 2>/dev/null; done
busy=()

summary=$(grep -E '^[0-9]+ passed, [0-9]+ failed, [0-9]+ skipped$' "$work/run.log" | tail -1)
retakes=$(sed -nE 's/^retakes: ([0-9]+)$/\1/p' "$work/run.log" | tail -1)
skipped=$(sed -nE 's/^[0-9]+ passed, [0-9]+ failed, ([0-9]+) skipped$/\1/p' <<<"$summary")
# What the test command named: the retakes with their figures, the tests not run with reasons.
sed -n '/^retakes: /,/^[^ ]/{/^  /p}' "$work/run.log" | sed 's/^  /retake: /'
sed -n '/^not run:$/,/^[^ ]/{/^  /p}' "$work/run.log" | sed 's/^  /not run: /'
echo "load average: $(sort -n "$work/load" | awk '{ s += $1; n++; m = $1 } END { if (n) printf "mean %.1f, highest %.1f", s / n, m }')"
echo "skipped: ${skipped:-?}  retakes: ${retakes:-0}  (exit $status, $minutes min)"
echo "${summary:-the test command printed no summary; its last lines:}"
[[ -n $summary ]] || tail -20 "$work/run.log"

if ((dry)); then
  # The small suite's outcome is known: in its page tests and in its native tests alike, one
  # retake and two skips, the one with no reason outside the product failing under CI.
  want='2 4 4 passed, 2 failed, 4 skipped'
  got="${retakes:-0} ${skipped:-?} $summary"
  [[ $got == "$want" ]] || { echo "dry run: expected '$want', read '$got'"; exit 1; }
  echo "dry run: counted as expected"
  exit 0
fi
exit $status
