#!/usr/bin/env bash
# The product itself, heard: the real executable on its own Xvfb plays into a private PulseAudio
# server's null sink, whose monitor is recorded while xdotool pulls a fresh ball and lets it go.
# Over several fresh releases, beat 0 and beat 1 must each lie within 3 ms of the grid of the
# later beats and sound at their level (beat 0 as loud as the later accented beats, beat 1 as
# the later weak ones). The last release comes after a long quiet, when the page has put its
# audio output to rest: the hover before the press wakes it, and the start waits until it has
# settled. One take in the whole run whose later beats are off their own grid (this machine
# stalled) while its beat 0 held is taken again, and says so on a line "retake: <figures>".
#   host_audio.sh <pendalo executable> [releases]
#   host_audio.sh --replay <folder> [releases]
# The second judges recordings kept before (PENDALO_AUDIO_KEEP), take<release>-<take>.raw, by the
# same rules, retake included, with no program, display or sound server.
# Exit 0 passed, 1 failed, 77 skipped (with a reason outside the product on stdout:
# "skipped: <reason>").
set -uo pipefail

if [[ ${1:-} == --replay ]]; then
  REPLAY=$2 PENDALO= RELEASES=${3:-4}
else
  REPLAY= PENDALO=$1 RELEASES=${2:-4}
fi
TITLE='PE:NDALO'
here=$(cd "$(dirname "$0")" && pwd)

skip() { echo "skipped: $*"; exit 77; }
for tool in pulseaudio pactl parec Xvfb xdotool node; do
  [[ -n $REPLAY && $tool != node ]] && continue
  command -v "$tool" >/dev/null || skip "$tool is not installed (scripts/setup.sh installs it)"
done

# A starved machine underruns the output, and its clicks and gaps say nothing about the program:
# a loaded machine is given a while to calm down, and then the test runs all the same (the one
# retake below is what it may need).
cores=$(nproc)
loaded() { awk -v l="$(cut -d' ' -f1 /proc/loadavg)" -v c="$cores" 'BEGIN { exit !(l > 2 * c) }'; }
for _ in $(seq 30); do [[ -z $REPLAY ]] && loaded || break; sleep 2; done
echo "load average $(cut -d' ' -f1 /proc/loadavg) on $cores cores"

work=$(mktemp -d /tmp/pendalo-audio-XXXXXX)
export XDG_RUNTIME_DIR=$work/run NO_AT_BRIDGE=1
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
unset XDG_DATA_HOME XDG_CACHE_HOME XDG_CONFIG_HOME WAYLAND_DISPLAY
export ASAN_OPTIONS="detect_leaks=0${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
# One GStreamer registry for every run, so no run pays for scanning the plugins.
export GST_REGISTRY=$work/gst-registry.bin

pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*"
  for log in "$work"/*.log; do [[ -f $log ]] && { echo "--- $log"; tail -15 "$log"; }; done
  exit 1
}

if [[ -z $REPLAY ]]; then
  # shellcheck source=scripts/sound_server.sh
  source "$here/../../../scripts/sound_server.sh"
  start_sound_server "$work" rec "$work/pulseaudio.log"
  started=$?
  pids+=("$pulse_pid")
  [[ $started == 0 ]] || fail "the private PulseAudio server did not start"

  Xvfb -displayfd 3 -screen 0 1600x1000x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
  pids+=($!)
  for _ in $(seq 100); do [[ -s $work/display ]] && break; sleep 0.1; done
  [[ -s $work/display ]] || fail "Xvfb did not start"
  DISPLAY=:$(head -1 "$work/display")
  export DISPLAY
fi

# True once the page has drawn its stage: dark where it is empty.
stage_shown() {
  eval "$(xdotool getwindowgeometry --shell "$1" | grep -E '^(X|Y)=')"
  import -window root -crop "16x16+$((X + 200))+$((Y + 560))" "$work/shot.png" 2>/dev/null || return 1
  local level
  level=$(convert "$work/shot.png" -colorspace Gray -format '%[fx:maxima]' info: 2>/dev/null) || return 1
  awk -v v="$level" 'BEGIN { exit !(v < 0.3) }'
}

# One take of one release: a fresh program with a fresh profile, recorded, judged. Sets verdict;
# gives the judge's code (0 passed, 1 failed, 2 the later beats were off their own grid).
take_release() {
  local release=$1 take=$2
  if [[ -n $REPLAY ]]; then
    [[ -f $REPLAY/take$release-$take.raw ]] || fail "no recording take$release-$take.raw in $REPLAY"
    verdict=$(node "$here/host_audio_beats.mjs" "$REPLAY/take$release-$take.raw" 48000)
    return
  fi
  # Each release in a fresh program with a fresh profile: the first ball the player pulls.
  export HOME=$work/home$release-$take
  mkdir -p "$HOME"
  "$PENDALO" >"$work/pendalo.log" 2>&1 &
  host=$!
  pids+=("$host")
  window=
  for _ in $(seq 600); do
    window=$(xdotool search --onlyvisible --name "^${TITLE}\$" 2>/dev/null | head -1)
    [[ -n $window ]] && break
    sleep 0.1
  done
  [[ -n $window ]] || fail "no window titled $TITLE appeared"
  for _ in $(seq 300); do stage_shown "$window" && break; sleep 0.2; done
  stage_shown "$window" || fail "the stage never showed"
  sleep 2 # the page's audio output starts after the stage is drawn

  parec -d rec.monitor --rate=48000 --channels=1 --format=float32le --raw >"$work/take$release-$take.raw" \
    2>"$work/parec.log" &
  recorder=$!
  pids+=("$recorder")
  sleep 1
  # Wood, the first of the instrument picker's column (open on a fresh profile): a clean strike
  # with a short ring, whose onsets stand out.
  xdotool mousemove --window "$window" 1240 132 click 1
  sleep 0.5
  # The page rests its output after thirty quiet seconds; the last release comes after more.
  rested=$([[ $release == "$RELEASES" ]] && echo 1 || echo 0)
  [[ $rested == 1 ]] && sleep 32
  # Press on the empty left of the stage, pull down and to the right, let go: a new ball swings.
  xdotool mousemove --window "$window" 300 300 mousedown 1
  for step in 1 2 3 4 5 6 7 8; do
    sleep 0.03
    xdotool mousemove --window "$window" $((300 + step * 25)) $((300 + step * 10))
  done
  xdotool mouseup 1
  sleep 10 # nine beats or more at the pull.s tempo (about 59 bpm)
  [[ $rested == 1 ]] && sleep 3 # and the wait for the woken output to settle
  kill "$recorder" "$host" 2>/dev/null
  wait "$recorder" "$host" 2>/dev/null

  # PENDALO_AUDIO_KEEP=<folder> keeps the recordings for a listen.
  [[ -n ${PENDALO_AUDIO_KEEP:-} ]] && cp "$work/take$release-$take.raw" "$PENDALO_AUDIO_KEEP/"
  verdict=$(node "$here/host_audio_beats.mjs" "$work/take$release-$take.raw" 48000)
}

results=()
retaken=0
for release in $(seq "$RELEASES"); do
  # A stall of this shared machine mid-take moves the later beats off their grid, and beat 1
  # cannot be judged against it: such a take is taken again, once in the whole run, and only
  # when its beat 0 held (the judge's code 2). A second such take fails.
  take_release "$release" 1
  code=$?
  if [[ $code == 2 && $retaken == 0 ]]; then
    retaken=1
    echo "retake: release $release: the later beats are off their grid (a stall): $verdict"
    take_release "$release" 2
    code=$?
  fi
  [[ $code == 0 ]] || fail "release $release: $verdict"
  echo "release $release: $verdict"
  results+=("$verdict")
done
echo "PASS: ${#results[@]} fresh releases, beat 0 and beat 1 on the grid of the later beats and at their level"
