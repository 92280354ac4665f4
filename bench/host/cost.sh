#!/usr/bin/env bash
# P8, what the window costs at rest and in motion: CPU ms per second of wall time of a program
# and every process it started (the web view's processes), on Xvfb, where WebKitGTK composites
# with Mesa's software GL, with a private sound server playing into a null sink. In one run:
#  - the real host: a fresh start (one resting ball) once its audio output has rested (after
#    thirty quiet seconds), then that ball swinging, then twelve;
#  - the bare WebKitGTK window (bare_webkit.c) with a static page, the same page with a running
#    audio context through a pass-through worklet that plays nothing (what an awake output
#    costs by itself), an animation-frame loop that draws nothing, and a plain page that draws
#    twelve flat discs on threads every frame, the last also with 2D canvas acceleration off and
#    with WebKit's compositing mode off (hardware-acceleration policy "never");
#  - Pendalo's page in that bare window with twelve balls swinging, compositing off and then
#    composited with WebKit's damage tracking.
# Beside each CPU figure: the screen updates per second the program really showed (frame_rate.c
# counts X damage), and so the CPU per shown frame, which a loaded machine distorts less.
# BEFORE_DIST=<folder> adds a host built on another build of the page (say main's), measured
# in the same run, so a change is judged against its own baseline and not a figure from a
# quieter day. CPU time per process is what counts; the load average is printed because other
# work on the machine still stretches every figure a little.
#   bash bench/host/cost.sh          ROUNDS (default 3), SPAN seconds per figure (default 6)
set -euo pipefail
cd "$(dirname "$0")/../.."
[[ -f dist/index.html ]] || { echo "bench/host: dist/ is missing: run bash scripts/build.sh"; exit 1; }
rounds=${ROUNDS:-3}
span=${SPAN:-6}

out=build/bench-host
cmake -S . -B "$out" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DPENDALO_DIST_DIR="$PWD/dist" >/dev/null
cmake --build "$out" -j2 --target pendalo >/dev/null
# shellcheck disable=SC2046
cc -O2 -w bench/host/bare_webkit.c -o "$out/bare_webkit" $(pkg-config --cflags --libs webkit2gtk-4.1)
cc -O2 -w bench/host/frame_rate.c -o "$out/frame_rate" -lX11 -lXdamage -lXfixes
hosts=("after:$out/host/pendalo")
if [[ -n ${BEFORE_DIST:-} ]]; then
  before_out=build/bench-host-before
  cmake -S . -B "$before_out" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
    -DPENDALO_DIST_DIR="$(realpath "$BEFORE_DIST")" >/dev/null
  cmake --build "$before_out" -j2 --target pendalo >/dev/null
  hosts+=("before:$before_out/host/pendalo")
fi

work=$(mktemp -d /tmp/pendalo-cost-XXXXXX)
xvfb_pid=
app_pid=
pulse_pid=
cleanup() {
  [[ -n $app_pid ]] && kill "$app_pid" 2>/dev/null
  [[ -n $pulse_pid ]] && kill "$pulse_pid" 2>/dev/null
  [[ -n $xvfb_pid ]] && kill "$xvfb_pid" 2>/dev/null
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
# shellcheck source=bench/host/display.sh
source bench/host/display.sh
start_display "$work"
# shellcheck source=scripts/sound_server.sh
source scripts/sound_server.sh
start_sound_server "$work" bench /dev/null || echo "bench/host: no sound server; the output runs without one" >&2
cpu_ticks() {
  local total=0 pid
  for pid in $(tree "$1"); do
    total=$((total + $(awk '{print $14 + $15}' "/proc/$pid/stat" 2>/dev/null || echo 0)))
  done
  echo "$total"
}
rate() {  # pid -> "CPU ms per s, screen updates per s, CPU ms per update" over the next $span s
  local before after start end watcher cpu updates
  "$out/frame_rate" "$span" >"$work/updates" &
  watcher=$!
  before=$(cpu_ticks "$1")
  start=$(date +%s%N)
  sleep "$span"
  after=$(cpu_ticks "$1")
  end=$(date +%s%N)
  wait "$watcher"
  cpu=$(((after - before) * 1000 * 1000000000 / $(getconf CLK_TCK) / (end - start)))
  updates=$(cut -d' ' -f1 "$work/updates")
  echo "$cpu $updates $(echo "$updates" | awk -v c="$cpu" '{ if ($1 > 0.5) printf "%.0f", c / $1; else print "-" }')"
}

launch() {  # title program args... : starts it with a fresh home and waits for its window
  local title=$1 home
  shift
  home=$(mktemp -d "$work/home-XXXXXX")
  mkdir -p "$home/run" && chmod 700 "$home/run"
  HOME=$home XDG_RUNTIME_DIR=$home/run "$@" >/dev/null 2>&1 &
  app_pid=$!
  # A search fails outright when a window vanishes under it (the last run's): ask again.
  for _ in $(seq 600); do
    xdotool search --onlyvisible --name "$title" >/dev/null 2>&1 && return 0
    sleep 0.1
  done
  echo "bench/host: no window $title after 60 s" >&2
  return 1
}
finish() {  # title
  kill "$app_pid" 2>/dev/null || true
  wait "$app_pid" 2>/dev/null || true
  for _ in $(seq 50); do [[ -z $(xdotool search --onlyvisible --name "$1" 2>/dev/null) ]] && break; sleep 0.1; done
  app_pid=
  sleep 1
}

drag() {  # window x0 y0 x1 y1
  xdotool mousemove --window "$1" "$2" "$3" mousedown 1 || true
  for step in 1 2 3 4 5; do
    sleep 0.03
    xdotool mousemove --window "$1" $(($2 + ($4 - $2) * step / 5)) $(($3 + ($5 - $3) * step / 5)) || true
  done
  xdotool mouseup 1 || true
  sleep 0.15
}

record() { echo "$2" >>"$work/$1.txt"; }

swing_eleven_more() {  # window: pulls eleven more balls from the ceiling, spread across the stage
  local k x
  for k in $(seq 1 11); do
    x=$((40 + k * 90))
    [[ $x -ge 600 && $x -le 700 ]] && x=$((x + 60))
    drag "$1" "$x" 260 $((x + 50)) $((380 + (k % 4) * 40))
  done
  sleep 2
}

measure_host() {  # name program
  local window
  launch '^PE:NDALO$' "$2"
  window=$(xdotool search --onlyvisible --name '^PE:NDALO$' 2>/dev/null | head -1)
  sleep 33 # the page loads, boots, draws its fresh ball, and its output rests after the quiet
  record "$1-rest" "$(rate "$app_pid")"
  drag "$window" 640 152 700 170
  sleep 4 # a woken output settles before the first beat
  record "$1-one" "$(rate "$app_pid")"
  swing_eleven_more "$window"
  record "$1-twelve" "$(rate "$app_pid")"
  [[ $3 == 1 ]] && { import -window root "$out/cost-$1.png" 2>/dev/null || true; }
  finish '^PE:NDALO$'
}

measure_peer() {  # name page-folder [compositing policy] [2D canvas acceleration 0|1]
  local settings=()
  [[ -n ${3:-} ]] && settings+=("BARE_ACCELERATION=$3")
  [[ -n ${4:-} ]] && settings+=("BARE_CANVAS_ACCELERATION=$4")
  launch '^bare$' env "${settings[@]}" "$out/bare_webkit" "$2" "$work/profile-$1"
  sleep 3
  record "peer-$1" "$(rate "$app_pid")"
  finish '^bare$'
}

# Pendalo's own page in the bare window with twelve balls swinging: with compositing off, as the
# host shows it on software GL, and composited with WebKit's damage tracking (only what changed
# is composited), the web view's other way to draw less.
measure_page_in_peer() {  # name compositing-policy [WebKit features]
  local settings=("BARE_ACCELERATION=$2" BARE_CANVAS_ACCELERATION=0) window
  [[ -n ${3:-} ]] && settings+=("BARE_FEATURES=$3")
  # A fresh profile each time: a scene the page kept from the last round would change the pulls.
  launch '^bare$' env "${settings[@]}" "$out/bare_webkit" dist "$(mktemp -d "$work/profile-XXXXXX")"
  window=$(xdotool search --onlyvisible --name '^bare$' 2>/dev/null | head -1)
  sleep 5 # the page loads and boots
  drag "$window" 640 152 700 170
  sleep 4
  swing_eleven_more "$window"
  record "peer-$1" "$(rate "$app_pid")"
  finish '^bare$'
}

load_before=$(cut -d' ' -f1-3 /proc/loadavg)
peers=bench/host/peers
# A first run warms the shared plugin registry and the file cache; it is not counted.
launch '^PE:NDALO$' "$out/host/pendalo" && sleep 3 && finish '^PE:NDALO$'
for round in $(seq "$rounds"); do
  for entry in "${hosts[@]}"; do measure_host "${entry%%:*}" "${entry#*:}" "$round"; done
  measure_peer static "$peers/static"
  measure_peer audio "$peers/audio"
  measure_peer ticks "$peers/ticks"
  measure_peer discs "$peers/discs"
  measure_peer discs-cpu "$peers/discs" "" 0
  measure_peer discs-flat "$peers/discs" never
  measure_page_in_peer page-flat never
  measure_page_in_peer page-damage always UseDamagingInformationForCompositing=1,UnifyDamagedRegions=0
done
load_after=$(cut -d' ' -f1-3 /proc/loadavg)

column() { awk -v c="$2" '$c != "-" {print $c}' "$work/$1.txt" | sort -n; }
median() { column "$1" "$2" | awk '{a[NR]=$1} END {print (NR ? a[int((NR + 1) / 2)] : "-")}'; }
spread() { column "$1" "$2" | awk 'NR==1 {lo=$1} {hi=$1} END {printf "%s..%s", lo, hi}'; }
cell() {  # name: CPU ms/s (spread), screen updates/s, CPU ms per update
  if [[ -f $work/$1.txt ]]; then
    printf '%6s %-11s %5s %5s' "$(median "$1" 1)" "($(spread "$1" 1))" "$(median "$1" 2)" "$(median "$1" 3)"
  else
    printf '%29s' -
  fi
}

echo "P8: CPU of the program + its web processes on Xvfb (software GL), median of $rounds x ${span} s"
echo "  load average: $load_before before, $load_after after (2 cores, shared)"
echo "  columns: CPU ms per s (spread), screen updates per s, CPU ms per screen update"
printf '  %-40s %-29s %-29s\n' "Pendalo, 1280x800 window" "this build" "before"
printf '  %-40s %s %s\n' "a resting scene (one ball, output rested)" "$(cell after-rest)" "$(cell before-rest)"
printf '  %-40s %s %s\n' "one swinging ball" "$(cell after-one)" "$(cell before-one)"
printf '  %-40s %s %s\n' "twelve swinging balls" "$(cell after-twelve)" "$(cell before-twelve)"
echo "  bare WebKitGTK window, same size"
printf '  %-40s %s\n' "a static page" "$(cell peer-static)"
printf '  %-40s %s\n' "the same, an audio output running" "$(cell peer-audio)"
printf '  %-40s %s\n' "an animation-frame loop drawing nothing" "$(cell peer-ticks)"
printf '  %-40s %s\n' "12 flat discs drawn every frame" "$(cell peer-discs)"
printf '  %-40s %s\n' "the same, 2D canvas acceleration off" "$(cell peer-discs-cpu)"
printf '  %-40s %s\n' "the same, compositing mode off" "$(cell peer-discs-flat)"
printf '  %-40s %s\n' "Pendalo's page, twelve swinging" "$(cell peer-page-flat)"
printf '  %-40s %s\n' "the same, composited with damage tracking" "$(cell peer-page-damage)"
echo "  goals: resting <= 20; twelve swinging <= 700 and never above the 12-disc page. On a loaded"
echo "  machine the view shows fewer frames than 60 a second and CPU per second falls with them:"
echo "  compare CPU per screen update too."
echo "  (pictures of the first round with twelve balls: $out/cost-*.png)"
