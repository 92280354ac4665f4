#!/usr/bin/env bash
# Integration tests of the real executable on its own Xvfb, with its own HOME and runtime
# folder so that it never meets another instance or profile.
#   host_integration.sh <case> <pendalo executable> <close_window helper>
# Exit 0 passed, 1 failed, 77 skipped (with the reason on stdout).
set -uo pipefail

case_name=$1
PENDALO=$2
CLOSE_WINDOW=$3
TITLE='PE:NDALO'

work=$(mktemp -d /tmp/pendalo-it-XXXXXX)
export HOME=$work/home XDG_RUNTIME_DIR=$work/run
mkdir -p "$HOME" "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
unset XDG_DATA_HOME XDG_CACHE_HOME XDG_CONFIG_HOME WAYLAND_DISPLAY
# GTK and WebKit keep caches for the life of the process; those are not our leaks.
export ASAN_OPTIONS="detect_leaks=0${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
export NO_AT_BRIDGE=1

pids=()
xvfb_pid=
cleanup() {
  for pid in "${pids[@]}"; do kill -9 "$pid" 2>/dev/null; done
  [[ -n $xvfb_pid ]] && kill "$xvfb_pid" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

fail() { echo "FAIL: $*"; for log in "$work"/*.log; do [[ -f $log ]] && { echo "--- $log"; tail -20 "$log"; }; done; exit 1; }
skip() { echo "skipped: $*"; exit 77; }

start_xvfb() {
  Xvfb -displayfd 3 -screen 0 1600x1000x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
  xvfb_pid=$!
  for _ in $(seq 100); do
    [[ -s $work/display ]] && break
    sleep 0.1
  done
  [[ -s $work/display ]] || fail "Xvfb did not start"
  export DISPLAY=:$(head -1 "$work/display")
}

# Starts the host in the background; its pid is in $last_pid.
launch() {
  "$PENDALO" "$@" >"$work/pendalo.${#pids[@]}.log" 2>&1 &
  last_pid=$!
  pids+=("$last_pid")
}

windows() { xdotool search --onlyvisible --name "^${TITLE}\$" 2>/dev/null; }

wait_window() {
  for _ in $(seq 600); do
    window=$(windows | head -1)
    [[ -n $window ]] && return 0
    sleep 0.1
  done
  fail "no window titled $TITLE appeared"
}

# Largest grey level (0..1) in a 16x16 box around x,y of the window. The screen is captured,
# not the window: the web view draws with GL, which a capture of the window alone misses.
brightness() {
  local x y
  eval "$(xdotool getwindowgeometry --shell "$window" | grep -E '^(X|Y)=')"
  x=$((X + $1 - 8)) y=$((Y + $2 - 8))
  import -window root "$work/shot.png" 2>/dev/null || { echo 0; return; }
  convert "$work/shot.png" -crop "16x16+$x+$y" +repage -colorspace Gray \
    -format '%[fx:maxima]' info: 2>/dev/null || echo 0
}

is_bright() { awk -v v="$1" 'BEGIN { exit !(v > 0.3) }'; }

# The page is drawn once the stage is dark where it is empty and the fresh scene's ball hangs
# at the top centre: x = W/2, y = pivot (-0.03 H) + thread (0.22 H) = 0.19 H. Until then the
# window shows the toolkit's light background.
wait_stage() {
  for _ in $(seq 300); do
    if ! is_bright "$(brightness 200 560)" && is_bright "$(brightness 640 152)"; then return 0; fi
    sleep 0.2
  done
  fail "the stage never showed, dark with its ball at the top centre"
}

# True when the left part of the stage (where the test's ball hangs, away from the fresh ball at
# the centre) changes between two captures 0.4 s apart.
moving() {
  local x y
  eval "$(xdotool getwindowgeometry --shell "$window" | grep -E '^(X|Y)=')"
  x=$((X + 40)) y=$((Y + 200))
  import -window root -crop "520x420+$x+$y" "$work/a.png" 2>/dev/null
  sleep 0.4
  import -window root -crop "520x420+$x+$y" "$work/b.png" 2>/dev/null
  local changed
  changed=$(compare -fuzz 10% -metric AE "$work/a.png" "$work/b.png" /dev/null 2>&1 | cut -d' ' -f1)
  [[ ${changed%.*} -gt 200 ]]
}

wait_exit() {  # pid, seconds; sets $status
  local pid=$1
  for _ in $(seq $(($2 * 10))); do
    if ! kill -0 "$pid" 2>/dev/null; then wait "$pid"; status=$?; return 0; fi
    sleep 0.1
  done
  return 1
}

# True when the page's Web Storage holds `text` (stored as UTF-16 or UTF-8, in the database or
# its write-ahead log).
stored() {
  local pattern='' c i
  for ((i = 0; i < ${#1}; i++)); do
    c=${1:i:1}
    case $c in [][\\.^\$*+?\(\){}\|]) c="\\$c" ;; esac
    pattern+="$c\\x00"
  done
  local files=("$HOME"/.local/share/org.pendalo.Pendalo/webview/localstorage/*)
  LC_ALL=C grep -qaP "$pattern" "${files[@]}" 2>/dev/null || LC_ALL=C grep -qaF "$1" "${files[@]}" 2>/dev/null
}

# A scheme of one ball swinging on the left, where a fresh stage has none.
scheme_file() {  # path, name, version
  printf '{"pendalo":%s,"name":"%s","scene":[{"x":0.15,"length":0.3,"material":1,"bpm":60,"angle":0.5,"playing":true,"seq":1}],"settings":{"musical":false,"measure":4,"accent":"soft"}}\n' \
    "$3" "$2" >"$1"
}

case $case_name in
  scheme-file)
    # A scheme file handed to the running instance by a second launch, by a relative path from
    # another folder: the page stores it as a scheme and plays it.
    start_xvfb
    launch
    first=$last_pid
    wait_window
    wait_stage
    moving && fail "something already moves on the left of a fresh stage"
    mkdir -p "$work/files"
    scheme_file "$work/files/Left Swing.pendalo" "Left Swing" 1
    (cd "$work/files" && "$PENDALO" "Left Swing.pendalo" >"$work/second.log" 2>&1) || fail "the second launch failed"
    swinging=no
    for _ in $(seq 20); do moving && { swinging=yes; break; }; sleep 0.3; done
    [[ $swinging == yes ]] || fail "the handed-over scheme does not swing on the stage"
    "$CLOSE_WINDOW" "$window"
    wait_exit "$first" 20 || fail "closing the window did not end the program"
    stored '{"name":"Left Swing","presets":' || fail "the scheme was not stored among the schemes"
    ;;

  broken-file)
    # A file from a newer build, given on the first launch's command line: refused with a
    # message, and nothing of it is stored.
    start_xvfb
    mkdir -p "$work/files"
    scheme_file "$work/files/newer.pendalo" "From The Future" 2
    (cd "$work/files" && "$PENDALO" newer.pendalo >"$work/pendalo.log" 2>&1) &
    pids+=("$!")
    first=$!
    wait_window
    for _ in $(seq 100); do grep -q 'scheme file not opened' "$work/pendalo.log" && break; sleep 0.2; done
    grep -qF "page: warning: scheme file not opened: $work/files/newer.pendalo: newer" "$work/pendalo.log" ||
      fail "the page did not refuse the newer file by its absolute path"
    "$CLOSE_WINDOW" "$window"
    wait_exit "$first" 20 || fail "closing the window did not end the program"
    stored 'metronome.scene.v1' || fail "the page stored nothing at all, so the test shows nothing"
    stored 'From The Future' && fail "something of the refused file was stored"
    ;;

  window)
    start_xvfb
    launch
    first=$last_pid
    wait_window
    [[ $(xdotool getwindowname "$window") == "$TITLE" ]] || fail "title is $(xdotool getwindowname "$window")"
    info=$(xwininfo -id "$window")
    grep -q 'Width: 1280$' <<<"$info" && grep -q 'Height: 800$' <<<"$info" || fail "inner size is not 1280x800: $info"
    xprop -id "$window" WM_NORMAL_HINTS | grep -q 'minimum size: 360 by 640' || fail "no 360x640 minimum"
    xprop -id "$window" WM_NORMAL_HINTS | grep -q 'maximum size' && fail "the window has a maximum size"
    wait_stage
    "$CLOSE_WINDOW" "$window"
    wait_exit "$first" 20 || fail "closing the window did not end the program"
    [[ $status -eq 0 ]] || fail "closing the window ended with status $status"
    ;;

  terminated)
    # Ended from outside, the window closes as when the player closes it: status 0, a web
    # process that does not outlive it, and a next start that takes over the instance at once.
    start_xvfb
    launch
    first=$last_pid
    wait_window
    wait_stage
    web=$(pgrep -P "$first" | tr '\n' ' ')
    kill -TERM "$first"
    wait_exit "$first" 20 || fail "SIGTERM did not end the program"
    [[ $status -eq 0 ]] || fail "SIGTERM ended the program with status $status, not as a close"
    for child in $web; do
      for _ in $(seq 50); do kill -0 "$child" 2>/dev/null || break; sleep 0.1; done
      kill -0 "$child" 2>/dev/null && fail "a web process ($child) outlived the program"
    done
    launch
    wait_window
    kill -TERM "$last_pid"
    wait_exit "$last_pid" 20 || fail "the next start did not end on SIGTERM"
    ;;

  second-launch)
    start_xvfb
    launch
    first=$last_pid
    wait_window
    for args in "" "pendalo://open?set=1" "one two" "pendalo://host:1234567/" "pendalo://host:99999999999999999999999/"; do
      # shellcheck disable=SC2086
      timeout 20 "$PENDALO" $args >"$work/second.log" 2>&1
      status=$?
      [[ $status -eq 0 ]] || fail "a second launch with '$args' ended with status $status"
    done
    # Handing over happens before any display is opened.
    (unset DISPLAY; timeout 20 "$PENDALO" >"$work/second.log" 2>&1)
    status=$?
    [[ $status -eq 0 ]] || fail "a second launch without a display ended with status $status"
    sleep 1
    [[ $(windows | wc -l) -eq 1 ]] || fail "a second window opened"
    kill -0 "$first" 2>/dev/null || fail "the first instance did not survive the hand-overs"

    # Another program's window in front and focused: a hand-over brings ours forward.
    convert -size 300x300 xc:white "$work/white.png"
    display -title other -geometry 300x300+100+100 "$work/white.png" 2>/dev/null &
    pids+=($!)
    for _ in $(seq 100); do other=$(xdotool search --onlyvisible --name '^other$' | head -1); [[ -n $other ]] && break; sleep 0.1; done
    [[ -n $other ]] || fail "could not open another window"
    xdotool windowfocus --sync "$other"
    # The launcher's startup id comes along, so the window is presented with it (and the
    # launcher's startup sequence ends).
    DESKTOP_STARTUP_ID=pendalo-test-launch_TIME0 timeout 20 "$PENDALO" >"$work/second.log" 2>&1 ||
      fail "the hand-over to a window behind another failed"
    for _ in $(seq 50); do [[ $(xdotool getwindowfocus) == "$window" ]] && break; sleep 0.1; done
    [[ $(xdotool getwindowfocus) == "$window" ]] || fail "the window did not take the focus after a hand-over"
    is_bright "$(brightness 200 200)" && fail "the other window still covers ours after a hand-over"
    xprop -id "$window" _NET_STARTUP_ID | grep -q '"pendalo-test-launch_TIME0"' ||
      fail "the window was not presented with the launch's startup id: $(xprop -id "$window" _NET_STARTUP_ID)"

    # An instance that died without cleaning up leaves its lock and socket; the next launch
    # must start normally.
    kill -9 "$first"
    wait "$first" 2>/dev/null
    for _ in $(seq 50); do [[ -z $(windows) ]] && break; sleep 0.1; done
    launch
    wait_window
    kill -0 "$last_pid" 2>/dev/null || fail "the launch after a crash did not keep running"
    ;;

  unanswered)
    # A running instance that takes the hand-over and never answers (its loop hangs): the
    # launch opens its own window after its wait and says why it runs unguarded.
    start_xvfb
    "$PENDALO_DEAF_INSTANCE" "$XDG_RUNTIME_DIR/pendalo" >"$work/deaf.out" 2>&1 &
    pids+=($!)
    for _ in $(seq 100); do grep -q ready "$work/deaf.out" && break; sleep 0.1; done
    grep -q ready "$work/deaf.out" || fail "the stand-in instance did not start"
    launch
    wait_window
    kill -0 "$last_pid" 2>/dev/null || fail "the launch did not keep running"
    notice=$(grep -c '^Pendalo runs without single-instance protection: ' "$work/pendalo.1.log")
    [[ $notice -eq 1 ]] || fail "expected one line saying why it runs unguarded, got $notice"
    grep -q 'did not answer' "$work/pendalo.1.log" || fail "the line does not say the instance did not answer"
    ;;

  page-console)
    # A page that fails to boot leaves a blank window; its console error must reach stderr.
    # Without WebAssembly in the engine the core module cannot load.
    start_xvfb
    JSC_useWasm=0 launch
    first=$last_pid
    wait_window
    for _ in $(seq 300); do grep -q '^page: error: WASM init failed' "$work/pendalo.0.log" && break; sleep 0.2; done
    grep -q '^page: error: WASM init failed' "$work/pendalo.0.log" ||
      fail "no 'page: error: WASM init failed' line on stderr"
    "$CLOSE_WINDOW" "$window"
    wait_exit "$first" 20 || fail "closing the window did not end the program"
    ;;

  no-display)
    for display in "" ":$((900 + RANDOM % 90))"; do
      if [[ -z $display ]]; then
        (unset DISPLAY; "$PENDALO" >"$work/out.log" 2>"$work/err.log")
      else
        DISPLAY=$display "$PENDALO" >"$work/out.log" 2>"$work/err.log"
      fi
      status=$?
      [[ $status -eq 101 ]] || fail "without a display ('$display') the status was $status"
      grep -q '^error while running Pendalo: ' "$work/err.log" || fail "no failure message: $(cat "$work/err.log")"
    done
    ;;

  persistence)
    # A ball pulled aside swings. After a restart with no input at all it must be back and
    # swinging: the stored scene survived, and the page's audio clock (which drives the swing)
    # runs without a gesture.
    start_xvfb
    launch
    first=$last_pid
    wait_window
    wait_stage
    moving && fail "something already moves on the left of a fresh stage"
    xdotool mousemove --window "$window" 300 300 mousedown 1
    for step in 1 2 3 4 5 6; do sleep 0.05; xdotool mousemove --window "$window" $((300 + step * 12)) $((300 + step * 18)); done
    xdotool mouseup 1
    swinging=no
    for _ in $(seq 10); do moving && { swinging=yes; break; }; sleep 0.2; done
    [[ $swinging == yes ]] || fail "a pull from the empty stage did not leave a swinging ball"
    "$CLOSE_WINDOW" "$window"
    wait_exit "$first" 20 || fail "closing the window did not end the program"

    launch
    wait_window
    wait_stage
    swinging=no
    for _ in $(seq 10); do moving && { swinging=yes; break; }; sleep 0.2; done
    [[ $swinging == yes ]] || fail "after the restart no ball swings where the stored one hung"
    ;;

  *)
    echo "unknown case $case_name"
    exit 2
    ;;
esac
echo "PASS: $case_name"
