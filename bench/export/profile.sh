#!/usr/bin/env bash
# Where an export's time goes, within one run (the machine may be loaded: read the ratios):
# start-up (an export of one second), then a long export's wall time beside the CPU time of each
# process (the host decoding and encoding, the web process rendering and packing the pieces, the
# rest of the engine), under Xvfb and with no display, and the FLAC encoder alone on the same
# audio, the limit of both.
#   profile.sh <pendalo executable> [minutes]      (default: 10)
# Figures to read, never pass/fail. Needs Xvfb.
set -uo pipefail
PENDALO=${1:?pendalo executable}
minutes=${2:-10}

source "$(dirname "$0")/session.sh" export-profile

python3 "$(dirname "$0")/twelve_balls.py" "$work/scheme.pendalo"

ticks=$(getconf CLK_TCK)
# CPU seconds so far of a process and each below it, as "name seconds" lines.
cpu_lines() {
  local pid=$1 child
  [[ -r /proc/$pid/stat ]] || return 0
  awk -v t="$ticks" '{ sub(/^[0-9]+ \(/, ""); name = $0; sub(/\).*/, "", name);
                       sub(/^[^)]*\) /, ""); printf "%s %d %.2f\n", name, '"$pid"', ($12 + $13) / t }' \
    "/proc/$pid/stat" 2>/dev/null
  for child in $(pgrep -P "$pid"); do cpu_lines "$child"; done
}

# One export; prints its wall seconds, then each process's last CPU seconds by name.
export_once() {
  local display=$1 seconds=$2 start pid
  start=$(date +%s.%N)
  DISPLAY=$display "$PENDALO" --export "$work/out.flac" --from "$work/scheme.pendalo" \
    --seconds "$seconds" --rate 48000 >"$work/export.log" 2>&1 &
  pid=$!
  : >"$work/cpu"
  while kill -0 "$pid" 2>/dev/null; do
    cpu_lines "$pid" >>"$work/cpu"
    sleep 0.2
  done
  wait "$pid" || echo "export failed: $(cat "$work/export.log")" >&2
  echo "$(date +%s.%N) - $start" | bc
  # The last figure of each process, summed by name.
  awk '{ last[$1 " " $2] = $3 } END { for (k in last) { split(k, p, " "); sum[p[1]] += last[k] }
         for (n in sum) printf "%s %.2f\n", n, sum[n] }' "$work/cpu" | sort
}

flac_rate=$work/flac_rate
g++ -O2 -std=c++17 "$(dirname "$0")/flac_rate.cpp" -o "$flac_rate" -lsndfile

audio=$((minutes * 60))
for display in "$xdisplay" ""; do
  label=$([[ -n $display ]] && echo "under Xvfb (the window's engine)" || echo "with no display (headless view)")
  mapfile -t first < <(export_once "$display" 1)
  mapfile -t figures < <(export_once "$display" "$audio")
  startup_cpu=$(printf '%s\n' "${first[@]:1}" | awk '{ s += $2 } END { printf "%.1f", s }')
  printf '%s: start-up (a one-second export) %.1f s, %s s CPU in all; %s min in %.1f s, %.1fx real time\n' \
    "$label" "${first[0]}" "$startup_cpu" "$minutes" "${figures[0]}" "$(echo "$audio / ${figures[0]}" | bc -l)"
  for line in "${figures[@]:1}"; do
    read -r name cpu <<<"$line"
    printf '  %-16s %7.1f s CPU, %6.1f s of audio per CPU second\n' "$name" "$cpu" \
      "$(echo "$audio / ($cpu + 0.001)" | bc -l)"
  done
done
read -r encoder encoder_cpu < <("$flac_rate" "$work/out.flac" "$work/again.flac")
printf 'the FLAC encoder alone, same audio: %sx real time, %s s of audio per CPU second\n' \
  "$encoder" "$encoder_cpu"
echo "load $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores: with more runnable tasks than cores the"
echo "wall times stretch; the CPU seconds are what each part costs"
