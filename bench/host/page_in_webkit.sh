#!/usr/bin/env bash
# The page's own clocks, measured where the host runs it: WebKitGTK (bare_webkit.c, the same
# engine and page the host shows, since the host cannot be scripted from outside) on Xvfb, with
# a private PulseAudio null sink for its output. Each probe in bench/host/probes/ seeds the
# store, measures from inside the page and prints one line.
#   bash bench/host/page_in_webkit.sh        needs dist/ (bash scripts/build.sh)
# BEFORE_DIST=<folder> runs each probe on another build of the page too, in the same run.
set -euo pipefail
cd "$(dirname "$0")/../.."
[[ -f dist/index.html ]] || { echo "bench/host: dist/ is missing: run bash scripts/build.sh"; exit 1; }
out=build/bench-host
mkdir -p "$out"
# shellcheck disable=SC2046
cc -O2 -w bench/host/bare_webkit.c -o "$out/bare_webkit" $(pkg-config --cflags --libs webkit2gtk-4.1)

work=$(mktemp -d /tmp/pendalo-probe-XXXXXX)
xvfb_pid=
pulse_pid=
cleanup() {
  [[ -n $xvfb_pid ]] && kill "$xvfb_pid" 2>/dev/null
  [[ -n $pulse_pid ]] && kill "$pulse_pid" 2>/dev/null
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
# shellcheck source=bench/host/display.sh
source bench/host/display.sh
# shellcheck source=scripts/sound_server.sh
source scripts/sound_server.sh
start_display "$work"
start_sound_server "$work" rec "$work/pulse.log" || { echo "bench/host: no sound server"; exit 1; }
export XDG_RUNTIME_DIR=$work/run && mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"

pages=("now:dist")
[[ -n ${BEFORE_DIST:-} ]] && pages+=("before:$BEFORE_DIST")
echo "load average $(cut -d' ' -f1-3 /proc/loadavg)"
for probe in bench/host/probes/*.js; do
  for entry in "${pages[@]}"; do
    name=${entry%%:*} folder=${entry#*:}
    profile=$(mktemp -d "$work/profile-XXXXXX")
    line=$(BARE_PROBE=$probe timeout 60 "$out/bare_webkit" "$folder" "$profile" 2>/dev/null |
      grep -m1 -E '^probe (done|failed)' || true)
    pkill -f "$out/bare_webkit $folder $profile" 2>/dev/null || true
    echo "$(basename "$probe" .js) ($name): ${line:-probe gave no answer within 60 s}"
  done
done
