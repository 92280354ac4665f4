#!/usr/bin/env bash
# The export's bad-input rows, each run in the real program as a player or a script meets it,
# with its outcome: exit status, seconds taken, what is left in the folder, the message. Rows of
# the window's menu (a name completed with its extension, a scheme saved without one) are the
# menu's own tests (host.integration.menu-export, host.integration.scheme-file), and a WAV past
# 4 GiB (hours of audio and gigabytes of disk) and a full disk on the last block (through the
# file-access seam: a file-size limit would also stop the engine's own processes) the sound
# file's (host_sound_file_tests).
#   edge_table.sh <pendalo executable>        (needs Xvfb; prints a Markdown table)
# Figures to read, never pass/fail.
set -uo pipefail
PENDALO=${1:?pendalo executable}
source "$(dirname "$0")/session.sh" export-edge

scheme=$work/click.pendalo
printf '{"pendalo": 1, "name": "click", "scene": [{"x": 0.5, "length": 0.3, "material": 5, "bpm": 120, "playing": true, "seq": 1, "tone": 0}], "settings": {"musical": false, "measure": 4, "accent": "soft"}}' >"$scheme"
sed 's/"name": "click"/"name": "cl\xffick"/' "$scheme" >"$work/odd-name.pendalo"
head -c 3000 /dev/urandom | tr '\000-\177' '\200-\377' >"$work/binary.pendalo"

# One row: its name, then the command (run in a fresh folder $out); the outcome on one line.
row() {
  local name=$1 start took status left message
  shift
  out=$work/out && rm -rf "$out" && mkdir -p "$out"
  start=$(date +%s.%N)
  "$@" >"$work/stdout" 2>"$work/stderr"
  status=$?
  took=$(echo "$(date +%s.%N) - $start" | bc)
  left=$(cd "$out" && ls -A | sed -E 's/^(.{24}).{8,}(.{12})$/\1…\2/' | tr '\n' ' ')
  message=$(tr '\r' '\n' <"$work/stderr" | grep -v '^\s*$' | tail -1 | cut -c1-110)
  printf '| %s | %s | %.1f s | %s | %s |\n' "$name" "$status" "$took" "${left:-nothing}" "${message//|/\\|}"
}

export_to() { "$PENDALO" --export "$out/$1" --from "${2:-$scheme}" "${@:3}"; }
# Stopped a few seconds in, as a person at Ctrl-C or a service manager would.
stopped() {  # signal [command that runs the program, e.g. env -u DISPLAY]
  local signal=$1 pid
  shift
  "$@" "$PENDALO" --export "$out/long.wav" --from "$scheme" --seconds 3600 &
  pid=$!
  sleep "${STOP_AFTER:-6}"
  kill "-$signal" "$pid"
  wait "$pid"
}
no_display() { env -u DISPLAY -u WAYLAND_DISPLAY "$PENDALO" --export "$out/unseen.wav" --from "$scheme" --seconds 2; }

echo "| row | exit | took | left in the folder | last line on standard error |"
echo "|---|---|---|---|---|"
row "a scheme named with a byte that is not UTF-8" export_to odd.wav "$work/odd-name.pendalo" --seconds 2
row "a file that is no text at all" export_to binary.wav "$work/binary.pendalo"
row "a 250-byte name" export_to "$(printf 'n%.0s' $(seq 246)).wav" "$scheme" --seconds 1
row "SIGTERM mid-export" stopped TERM
row "SIGINT (Ctrl-C) mid-export" stopped INT
row "SIGTERM mid-export with no display" stopped TERM env -u DISPLAY -u WAYLAND_DISPLAY
row "--export with DISPLAY unset" no_display
echo
echo "load $(cut -d' ' -f1-3 /proc/loadavg)"
