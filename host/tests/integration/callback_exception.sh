#!/usr/bin/env bash
# Runs callback_exception in an empty folder, the window's backend on its own Xvfb and the
# headless one with no display at all.
#   callback_exception.sh window|headless <callback_exception program>
set -uo pipefail
backend=$1 program=$2
work=$(mktemp -d /tmp/pendalo-callback-XXXXXX)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/out" "$work/run" && chmod 700 "$work/run"
export HOME=$work XDG_RUNTIME_DIR=$work/run NO_AT_BRIDGE=1
export ASAN_OPTIONS="detect_leaks=0${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
if [[ $backend == window ]]; then
  xvfb-run -a -s "-screen 0 1280x800x24 -nolisten tcp" "$program" "$work/out"
else
  env -u DISPLAY -u WAYLAND_DISPLAY "$program" "$work/out"
fi
