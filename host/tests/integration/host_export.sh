#!/usr/bin/env bash
# The command line's export, on the real executable: a scheme file rendered to a WAV by the
# page in an unseen view (judged by its onsets against the schedule), and bad input refused
# with one line and no file. Own Xvfb, HOME and runtime folder.
# With no display (no-display) the same export runs in the headless view, and its samples are
# compared with the ones the window's engine renders under Xvfb.
#   host_export.sh <case> <pendalo executable>      case: wav | terminal | routine | file-bytes | stopped | bad-input | no-display
# Exit 0 passed, 1 failed, 77 skipped.
set -uo pipefail

case_name=$1
PENDALO=$2
here=$(cd "$(dirname "$0")" && pwd)

work=$(mktemp -d /tmp/pendalo-export-XXXXXX)
export HOME=$work/home XDG_RUNTIME_DIR=$work/run
mkdir -p "$HOME" "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
unset XDG_DATA_HOME XDG_CACHE_HOME XDG_CONFIG_HOME WAYLAND_DISPLAY
export ASAN_OPTIONS="detect_leaks=0${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
export NO_AT_BRIDGE=1

xvfb_pid=
window_pid=
cleanup() {
  [[ -n $window_pid ]] && kill -9 "$window_pid" 2>/dev/null
  [[ -n $xvfb_pid ]] && kill "$xvfb_pid" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; for log in "$work"/*.log; do [[ -f $log ]] && { echo "--- $log"; tail -20 "$log"; }; done; exit 1; }

Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 100); do [[ -s $work/display ]] && break; sleep 0.1; done
[[ -s $work/display ]] || fail "Xvfb did not start"
export DISPLAY=:$(head -1 "$work/display")

# One Organ ball at 120 bpm on the lowest tone, four beats to the bar, resting when it was saved:
# a scheme plays every ball, as opening it does.
cat >"$work/scheme.pendalo" <<'JSON'
{"pendalo": 1, "name": "click", "scene": [
  {"x": 0.5, "length": 0.3, "material": 5, "bpm": 120, "seq": 1, "tone": 0}],
 "settings": {"musical": false, "measure": 4, "accent": "soft"}}
JSON
# The same click as a routine: two bars at its tempo; one bar at 150 % after a bar of count-in
# (the part's own practice setting); an open part at 50 % for the bars given on the command line.
click='"name": "click", "scene": [{"x": 0.5, "length": 0.3, "material": 5, "bpm": 120, "playing": true, "seq": 1, "tone": 0}], "settings": {"musical": false, "measure": 4, "accent": "soft"}'
cat >"$work/routine.pendalo" <<JSON
{"pendalo": 1, "routine": {"name": "set", "loop": true, "parts": [
  {"scheme": {$click}, "bars": 2},
  {"scheme": {$click, "practice": {"countIn": 1}}, "bars": 1, "tempo": 150},
  {"scheme": {$click}, "tempo": 50}]}}
JSON
out=$work/out

# Starts a long export (with what comes before the program, e.g. `env -u DISPLAY`), stops it with
# SIG$1 once it has written, and fails unless it said why, failed, and left nothing behind.
stop_midway() {
  local signal=$1
  shift
  # Mid-way: once sound is in the file; with STOP_AT_START, as soon as the file is created, while
  # the engine is still starting and has not yet taken the signals over.
  local written=(-size +1k)
  [[ -n ${STOP_AT_START:-} ]] && written=()
  "$@" "$PENDALO" --export "$out/long.flac" --from "$work/scheme.pendalo" --seconds 3600 \
    >"$work/stdout.txt" 2>"$work/stderr.txt" &
  local pid=$!
  for _ in $(seq 600); do
    [[ -n $(find "$out" -name '.long.flac.*.tmp' "${written[@]}") ]] && break
    sleep 0.1
  done
  [[ -n $(find "$out" -name '.long.flac.*.tmp' "${written[@]}") ]] || fail "the export never wrote"
  kill -s "$signal" "$pid"
  wait "$pid"
  local status=$?
  echo "SIG$signal: exited $status: $(cat "$work/stderr.txt")"
  [[ $status -ne 0 ]] || fail "a stopped export exited 0"
  grep -q "stopped by SIG$signal" "$work/stderr.txt" || fail "no reason given"
  [[ -z $(ls -A "$out") ]] || fail "SIG$signal left $(ls -A "$out")"
}

case $case_name in
  wav)
    mkdir -p "$out"
    # A window already running must not be handed the export.
    "$PENDALO" >"$work/window.log" 2>&1 &
    window_pid=$!
    sleep 2
    start=$(date +%s.%N)
    "$PENDALO" --export "$out/click.wav" --from "$work/scheme.pendalo" --bars 2 --rate 48000 --bits 24 \
      >"$work/export.log" 2>&1
    status=$?
    [[ $status -eq 0 ]] || fail "the export exited $status"
    echo "export took $(echo "$(date +%s.%N) - $start" | bc) s"
    kill -0 "$window_pid" 2>/dev/null || fail "the running window went away"
    [[ $(ls -A "$out") == click.wav ]] || fail "the folder holds $(ls -A "$out")"
    python3 "$here/judge_export.py" "$out/click.wav" 48000 24 8 0.5 || fail "the file is not the schedule"
    # Standard error is a file here, not a terminal: no progress in it.
    [[ ! -s $work/export.log ]] || fail "the export wrote to a file: $(cat "$work/export.log")"
    ;;
  terminal)
    # On a terminal the export shows how far it has come, on one line rewritten in place.
    mkdir -p "$out"
    script -qec "'$PENDALO' --export '$out/long.flac' --from '$work/scheme.pendalo' --seconds 120" \
      /dev/null >"$work/terminal.log" 2>&1 || fail "the export on a terminal exited $?"
    [[ -s $out/long.flac ]] || fail "no file from the export on a terminal"
    grep -aq $'\rpendalo: [0-9]*% rendered, [0-9:]* left' "$work/terminal.log" ||
      fail "no progress line: $(tr '\r' '|' <"$work/terminal.log" | head -c 400)"
    [[ $(tr -cd '\n' <"$work/terminal.log" | wc -c) -le 1 ]] || fail "progress on more than one line"
    tr '\r' '\n' <"$work/terminal.log" | grep -a 'rendered' | tail -1
    "$PENDALO" --version >"$work/version.txt" 2>&1 || fail "--version exited $?"
    grep -qx 'pendalo [0-9.]*' "$work/version.txt" || fail "--version printed $(cat "$work/version.txt")"
    ;;
  routine)
    mkdir -p "$out"
    "$PENDALO" --export "$out/set.wav" --from "$work/routine.pendalo" --bars 1 --rate 48000 --bits 16 \
      >"$work/export.log" 2>&1 || fail "the routine's export exited $?"
    [[ $(ls -A "$out") == set.wav ]] || fail "the folder holds $(ls -A "$out")"
    # 8 beats of 0.5 s; 4 clicks and 4 beats of 1/3 s; 4 beats of 1 s.
    python3 "$here/judge_export.py" "$out/set.wav" 48000 16 8 0.5 8 0.333333333333 4 1 ||
      fail "the file is not the routine's schedule"
    ;;
  file-bytes)
    # Bytes that are not UTF-8 reach the page as U+FFFD: a scheme named with one renders, and a
    # file that is no text at all is refused with the reader's reason. Either way well before the
    # minute after which the host gives up on a silent page (50 s leaves room for a busy machine).
    mkdir -p "$out"
    sed 's/"name": "click"/"name": "cl\xffick"/' "$work/scheme.pendalo" >"$work/odd-name.pendalo"
    head -c 3000 /dev/urandom | tr '\000-\177' '\200-\377' >"$work/binary.pendalo"
    start=$(date +%s.%N)
    timeout 50 "$PENDALO" --export "$out/odd.wav" --from "$work/odd-name.pendalo" --seconds 2 \
      >"$work/export.log" 2>&1 || fail "the scheme with an odd byte exited $?"
    echo "odd byte: rendered in $(echo "$(date +%s.%N) - $start" | bc) s"
    [[ -s $out/odd.wav ]] || fail "no file for the scheme with an odd byte"
    start=$(date +%s.%N)
    timeout 50 "$PENDALO" --export "$out/binary.wav" --from "$work/binary.pendalo" \
      >"$work/stdout.txt" 2>"$work/stderr.txt"
    status=$?
    echo "binary: exited $status in $(echo "$(date +%s.%N) - $start" | bc) s: $(cat "$work/stderr.txt")"
    [[ $status -ne 0 && $status -ne 124 ]] || fail "the binary file exited $status"
    grep -q "not a scheme file" "$work/stderr.txt" || fail "not the reader's reason"
    [[ ! -e $out/binary.wav ]] || fail "a file was written for the binary file"
    ;;
  stopped)
    # Stopped half way, by Ctrl-C or by a stop: no temporary file left, a reason, a failure.
    mkdir -p "$out"
    for signal in TERM INT; do stop_midway "$signal"; done
    STOP_AT_START=1 stop_midway TERM
    # A name as long as the system allows (250 bytes) still gets its temporary file.
    long_name=$(printf 'n%.0s' $(seq 246)).wav
    "$PENDALO" --export "$out/$long_name" --from "$work/scheme.pendalo" --seconds 1 \
      >"$work/export.log" 2>&1 || fail "the 250-byte name exited $?: $(cat "$work/export.log")"
    [[ $(ls -A "$out") == "$long_name" ]] || fail "the folder holds $(ls -A "$out")"
    ;;
  no-display)
    mkdir -p "$out"
    "$PENDALO" --export "$out/seen.wav" --from "$work/scheme.pendalo" --bars 2 --rate 48000 --bits 24 \
      >"$work/seen.log" 2>&1 || fail "the export under Xvfb exited $?"
    start=$(date +%s.%N)
    env -u DISPLAY -u WAYLAND_DISPLAY "$PENDALO" --export "$out/unseen.wav" \
      --from "$work/scheme.pendalo" --bars 2 --rate 48000 --bits 24 >"$work/unseen.log" 2>&1 ||
      fail "the export without a display exited $?"
    echo "export without a display took $(echo "$(date +%s.%N) - $start" | bc) s"
    # The two engines' float sums may round apart in the 24th bit, no further (below -138 dBFS).
    python3 - "$out/seen.wav" "$out/unseen.wav" <<'PY' || fail "the files differ"
import sys, wave
def samples(path):
    with wave.open(path, "rb") as w:
        data = w.readframes(w.getnframes())
        return w.getparams()[:3], [int.from_bytes(data[i:i + 3], "little", signed=True)
                                   for i in range(0, len(data), 3)]
(seen_format, seen), (unseen_format, unseen) = samples(sys.argv[1]), samples(sys.argv[2])
apart = max((abs(a - b) for a, b in zip(seen, unseen)), default=0)
print(f"{len(seen)} and {len(unseen)} samples, at most {apart} apart")
sys.exit(0 if seen_format == unseen_format and len(seen) == len(unseen) and apart <= 1 else 1)
PY
    python3 "$here/judge_export.py" "$out/unseen.wav" 48000 24 8 0.5 || fail "the file is not the schedule"
    # Stopped with no display, it cleans up as the window's engine does.
    rm -f "$out"/*.wav
    stop_midway TERM env -u DISPLAY -u WAYLAND_DISPLAY
    ;;
  bad-input)
    mkdir -p "$out/locked"
    chmod 500 "$out/locked"
    printf '{"pendalo": 1, "scene": [' >"$work/cut.pendalo"
    printf '{"pendalo": 9, "scene": []}' >"$work/newer.pendalo"
    printf '{"pendalo": 1, "scene": []}' >"$work/still.pendalo"
    head -c 1100000 /dev/zero | tr '\0' ' ' >"$work/huge.pendalo"
    s=$work/scheme.pendalo
    cases=(
      "--export $out/a.wav --from $work/missing.pendalo"
      "--export $out/a.wav --from $work/cut.pendalo"
      "--export $out/a.wav --from $work/newer.pendalo"
      "--export $out/a.wav --from $work/still.pendalo"
      "--export $out/a.wav --from $work/huge.pendalo"
      "--export $out/a.wav --from $work"
      "--export $out/a.wav --from $s --rate 22050"
      "--export $out/a.wav --from $s --bits 8"
      "--export $out/a.wav --from $s --seconds 0"
      "--export $out/a.wav --from $s --seconds -1"
      "--export $out/a.wav --from $s --bars abc"
      "--export $out/a.wav --from $s --bars 2.5"
      "--export $out/a.wav --from $s --seconds 100000"
      "--export $out/a.mp3 --from $s"
      "--export $out/nowhere/a.wav --from $s"
      "--export $out --from $s"
      "--export $out/a.wav --from $work/routine.pendalo"
      "--export $out/a.wav --from $work/routine.pendalo --seconds 10"
      "--export $out/a.wav --from $s --seconds 0x10"
      "--export $out/a.wav --from $s --loud"
    )
    # Root writes into a read-only folder anyway.
    [[ $(id -u) -ne 0 ]] && cases+=("--export $out/locked/a.wav --from $s")
    for args in "${cases[@]}"; do
      # shellcheck disable=SC2086
      timeout 120 "$PENDALO" $args >"$work/stdout.txt" 2>"$work/stderr.txt"
      status=$?
      [[ $status -ne 0 && $status -ne 124 ]] || fail "pendalo $args exited $status"
      lines=$(wc -l <"$work/stderr.txt")
      [[ $lines -eq 1 ]] || fail "pendalo $args wrote $lines lines: $(cat "$work/stderr.txt")"
      echo "refused: $args -> $(cat "$work/stderr.txt")"
    done
    left=$(find "$out" -mindepth 1 -not -name locked)
    [[ -z $left ]] || fail "files were left: $left"
    "$PENDALO" --help | grep -q -- '--export OUT' || fail "--help does not list --export"
    unknown=$("$PENDALO" --export "$out/a.wav" --from "$s" --loud 2>&1)
    [[ $unknown == *"unknown option --loud"* ]] || fail "an unknown option is named so: $unknown"
    ;;
  *)
    fail "unknown case $case_name"
    ;;
esac
echo "PASS: $case_name"
