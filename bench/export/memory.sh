#!/usr/bin/env bash
# Peak resident size of the host and its web processes while the command line exports a
# twelve-ball scene with subdivisions, beside the same processes with the window at rest, and the
# export's speed: under Xvfb (the window's engine, off screen), with no display (the headless
# view), and the FLAC encoder alone on the same audio, the limit of both.
#   memory.sh <pendalo executable> [minutes...]     (default: 10 60)
# Figures to read, never pass/fail. Needs Xvfb.
set -uo pipefail
PENDALO=${1:?pendalo executable}
shift
minutes=("${@:-10 60}")
[[ $# -eq 0 ]] && minutes=(10 60)

source "$(dirname "$0")/session.sh" export-bench

python3 "$(dirname "$0")/twelve_balls.py" "$work/scheme.pendalo"

# Resident kB of a process and every process below it (WebKit's web and network processes).
rss_of() { awk '/^VmRSS/ {print $2; found = 1} END {if (!found) print 0}' /proc/"$1"/status 2>/dev/null || echo 0; }
tree_rss() {
  local total child
  total=$(rss_of "$1")
  for child in $(pgrep -P "$1"); do total=$((total + $(tree_rss "$child"))); done
  echo "$total"
}

"$PENDALO" >/dev/null 2>&1 &
window=$!
sleep 15
rest=$(tree_rss "$window")
kill "$window"; wait "$window" 2>/dev/null
echo "window at rest (host + web processes): $((rest / 1024)) MB"

# One export of $2 minutes, its display as $1 ("" for none): its figures on one line.
export_once() {
  local display=$1 m=$2 start pid peak=0 host_peak=0 now host status took
  start=$(date +%s.%N)
  DISPLAY=$display "$PENDALO" --export "$work/out.flac" --from "$work/scheme.pendalo" \
    --seconds $((m * 60)) --rate 48000 >"$work/export.log" 2>&1 &
  pid=$!
  while kill -0 "$pid" 2>/dev/null; do
    now=$(tree_rss "$pid")
    host=$(rss_of "$pid")
    ((now > peak)) && peak=$now
    ((host > host_peak)) && host_peak=$host
    sleep 0.5
  done
  wait "$pid"
  status=$?
  took=$(echo "$(date +%s.%N) - $start" | bc)
  echo "exit $status, peak $((peak / 1024)) MB ($(((peak - rest) / 1024)) MB over the window at" \
    "rest; the host alone at most $((host_peak / 1024)) MB)," \
    "$(echo "scale=1; $m * 60 / $took" | bc)x real time with start-up, load $(cut -d' ' -f1 /proc/loadavg)"
}

flac_rate=$work/flac_rate
g++ -O2 -std=c++17 "$(dirname "$0")/flac_rate.cpp" -o "$flac_rate" -lsndfile

for m in "${minutes[@]}"; do
  echo "export of ${m} min, 12 balls, 48 kHz FLAC"
  echo "  under Xvfb (the window's engine): $(export_once "$DISPLAY" "$m")"
  echo "  with no display (headless view):  $(export_once "" "$m")"
  read -r encoder encoder_cpu < <("$flac_rate" "$work/out.flac" "$work/again.flac")
  echo "  the FLAC encoder alone, same audio: ${encoder}x real time (${encoder_cpu}x per CPU second)"
  rm -f "$work/out.flac" "$work/again.flac"
done
