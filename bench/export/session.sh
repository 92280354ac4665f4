# Sourced by the export's benchmark scripts: a work folder of their own ($work, removed on exit)
# as HOME and runtime folder, and an Xvfb of their own, its display in $xdisplay and DISPLAY.
#   source session.sh <name>
work=$(mktemp -d "/tmp/pendalo-$1-XXXXXX")
export HOME=$work/home XDG_RUNTIME_DIR=$work/run NO_AT_BRIDGE=1
mkdir -p "$HOME" "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
export ASAN_OPTIONS="detect_leaks=0${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
unset WAYLAND_DISPLAY
xvfb_pid=
cleanup() { [[ -n $xvfb_pid ]] && kill "$xvfb_pid" 2>/dev/null; wait 2>/dev/null; rm -rf "$work"; }
trap cleanup EXIT
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
xvfb_pid=$!
for _ in $(seq 100); do [[ -s $work/display ]] && break; sleep 0.1; done
xdisplay=:$(head -1 "$work/display")
export DISPLAY=$xdisplay
