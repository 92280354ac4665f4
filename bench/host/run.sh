#!/usr/bin/env bash
# The host's figures, printed and never judged (shared, noisy machines):
#  P6  CPU and wall time from exec to the page's first drawn frame, and PSS of the host and the
#      web view's processes at idle with 12 swinging balls, beside a bare WebKitGTK window
#      (bare_webkit.c) that loads the same page in the same run, on the same Xvfb.
#  P7  executable size, asset table size, and the time to decode every entry against the time
#      to the first frame.
#  P8  CPU per second at rest and in motion beside plain pages (cost.sh; BEFORE_DIST=<folder>
#      adds a host built on another page build, in the same run).
#      The page's own clocks in WebKitGTK: a stored pause and late frames (page_in_webkit.sh).
# Needs dist/ (bash scripts/build.sh).
set -euo pipefail
cd "$(dirname "$0")/../.."
[[ -f dist/index.html ]] || { echo "bench/host: dist/ is missing: run bash scripts/build.sh"; exit 1; }
rounds=${ROUNDS:-3}

out=build/bench-host
cmake -S . -B "$out" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
cmake --build "$out" -j2 --target pendalo >/dev/null
# shellcheck disable=SC2046
cc -O2 -w bench/host/bare_webkit.c -o "$out/bare_webkit" $(pkg-config --cflags --libs webkit2gtk-4.1)
cc -O2 -w bench/host/first_frame.c -o "$out/first_frame" -lX11
c++ -O2 -std=c++20 bench/host/decode_all.cpp host/src/asset_table.cpp host/src/brotli.cpp host/src/origin.cpp \
  "$out/host/generated/embedded_assets.cpp" -Ihost/include -DPENDALO_VERSION='"bench"' \
  -DPENDALO_APP_ID='"bench"' -lbrotlidec -o "$out/decode_all"

work=$(mktemp -d /tmp/pendalo-bench-XXXXXX)
xvfb_pid=
cleanup() {
  [[ -n $xvfb_pid ]] && kill "$xvfb_pid" 2>/dev/null
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
# shellcheck source=bench/host/display.sh
source bench/host/display.sh
start_display "$work"
pss_mb() {
  local total=0 pid kb
  for pid in $(tree "$1"); do
    kb=$(awk '/^Pss:/ {print $2}' "/proc/$pid/smaps_rollup" 2>/dev/null || echo 0)
    total=$((total + ${kb:-0}))
  done
  echo "scale=1; $total / 1024" | bc
}
cpu_ms() {
  local total=0 pid ticks
  ticks=$(getconf CLK_TCK)
  for pid in $(tree "$1"); do
    total=$((total + $(awk '{print $14 + $15}' "/proc/$pid/stat" 2>/dev/null || echo 0)))
  done
  echo $((total * 1000 / ticks))
}

# Twelve swinging balls: the fresh one pulled aside, and eleven made on the empty stage.
swing_twelve() {
  local window k x
  window=$(xdotool search --onlyvisible --name "$1" | head -1)
  drag() {
    xdotool mousemove --window "$window" "$1" "$2" mousedown 1
    for step in 1 2 3 4 5; do
      sleep 0.03
      xdotool mousemove --window "$window" $(($1 + ($3 - $1) * step / 5)) $(($2 + ($4 - $2) * step / 5))
    done
    xdotool mouseup 1
    sleep 0.15
  }
  drag 640 152 700 170
  for k in $(seq 1 11); do
    x=$((40 + k * 90))
    [[ $x -ge 600 && $x -le 700 ]] && x=$((x + 60))
    drag "$x" 260 $((x + 50)) $((380 + (k % 4) * 40))
  done
}

measure() {  # kind -> "wall cpu pss idle_cpu"
  local kind=$1 home=$work/home-$1-$2 line pid wall cpu before
  mkdir -p "$home" "$home/run" && chmod 700 "$home/run"
  if [[ $kind == host ]]; then
    line=$(HOME=$home XDG_RUNTIME_DIR=$home/run "$out/first_frame" 60 -- "$out/host/pendalo")
    title='^PE:NDALO$'
  else
    line=$(HOME=$home XDG_RUNTIME_DIR=$home/run "$out/first_frame" 60 -- "$out/bare_webkit" dist "$home/profile")
    title='^bare$'
  fi
  read -r pid wall cpu <<<"$line"
  swing_twelve "$title"
  sleep 5
  [[ $2 == 1 ]] && import -window root "$out/idle-$kind.png"
  before=$(cpu_ms "$pid")
  sleep 5
  echo "$wall $cpu $(pss_mb "$pid") $(( $(cpu_ms "$pid") - before ))"
  kill "$pid"
  for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  for _ in $(seq 50); do [[ -z $(xdotool search --onlyvisible --name "$title" 2>/dev/null) ]] && break; sleep 0.1; done
  sleep 1
}

median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR + 1) / 2)]}'; }
spread() { sort -n | awk 'NR==1 {lo=$1} {hi=$1} END {printf "%s..%s", lo, hi}'; }

# A first run of each warms the shared registry and the file cache; it is not counted.
measure host warm >/dev/null
measure bare warm >/dev/null
: >"$work/host.txt"
: >"$work/bare.txt"
for round in $(seq "$rounds"); do
  measure host "$round" >>"$work/host.txt"
  measure bare "$round" >>"$work/bare.txt"
done

column_of() { awk -v c="$2" '{print $c}' "$work/$1.txt"; }
echo "(pictures of the first round at idle: $out/idle-host.png, $out/idle-bare.png)"
echo "P6: exec to first drawn frame and idle with 12 swinging balls (median of $rounds, spread in brackets)"
printf '  %-34s %16s %16s %8s\n' figure host bare host/bare
row() {  # label column unit
  local h b
  h=$(column_of host "$2" | median)
  b=$(column_of bare "$2" | median)
  printf '  %-34s %9s %-6s %9s %-6s %8s\n' "$1" "$h" "($(column_of host "$2" | spread))" "$b" \
    "($(column_of bare "$2" | spread))" "$(echo "scale=3; $h / $b" | bc 2>/dev/null || echo -)"
}
row "wall ms to first frame" 1
row "CPU ms to first frame (all procs)" 2
row "PSS MB, host + web processes" 3
row "CPU ms per 5 s at idle" 4
h=$(column_of host 3 | median)
b=$(column_of bare 3 | median)
echo "  PSS difference: $(echo "$h - $b" | bc) MB (goal <= +10 MB); CPU goal: host/bare <= 1.05"
echo

read -r packed plain decode_median decode_min decode_max <<<"$("$out/decode_all")"
exe=$(stat -c %s "$out/host/pendalo")
strip -o "$work/pendalo.stripped" "$out/host/pendalo"
first=$(column_of host 1 | median)
echo "P7: size and decoding (release build)"
echo "  executable: $exe bytes ($(stat -c %s "$work/pendalo.stripped") stripped)"
echo "  asset table: $packed bytes compressed for $plain plain (goal <= 2.3 MB)"
echo "  decode all entries: ${decode_median} ms median (${decode_min}..${decode_max} over 21 runs)"
echo "  = $(echo "scale=2; 100 * $decode_median / $first" | bc) % of the ${first} ms to the first frame (goal <= 1 %)"
echo
# P8, the cost at rest and in motion, on a screen of its own.
bash bench/host/cost.sh
echo
# The page's clocks where the host runs it: a stored pause and frames whose callbacks start late.
bash bench/host/page_in_webkit.sh
