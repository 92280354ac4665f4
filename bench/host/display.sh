# Sourced by the host benchmarks: a private Xvfb display for the run, the environment every
# measured program shares, and the process tree helper.

# Starts Xvfb writing its display number into $1/display, exports DISPLAY and the shared
# environment, and sets xvfb_pid for the caller's cleanup.
start_display() {
  local work=$1
  Xvfb -displayfd 3 -screen 0 1600x1000x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
  xvfb_pid=$!
  for _ in $(seq 100); do [[ -s $work/display ]] && break; sleep 0.1; done
  export DISPLAY=:$(head -1 "$work/display")
  # One GStreamer registry for every run, so no run pays for scanning the plugins.
  export GST_REGISTRY=$work/gst-registry.bin NO_AT_BRIDGE=1
  unset XDG_DATA_HOME XDG_CACHE_HOME WAYLAND_DISPLAY
}

tree() {  # pid and every descendant
  local pid=$1 child
  echo "$pid"
  for child in $(pgrep -P "$pid" || true); do tree "$child"; done
}
