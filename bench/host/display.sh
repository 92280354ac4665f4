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

# Starts a private PulseAudio server with one null sink under $1, as a desktop's sound server
# would be, so that the web view's audio output runs as it does for a player; sets pulse_pid.
# Without pulseaudio installed the programs run without a sound server.
start_sound_server() {
  local work=$1
  command -v pulseaudio >/dev/null || return 0
  mkdir -p "$work/pulse" "$work/pulse-home"
  cat >"$work/pulse.pa" <<EOF
load-module module-native-protocol-unix auth-anonymous=1 socket=$work/pulse/native
load-module module-null-sink sink_name=bench rate=48000
set-default-sink bench
EOF
  HOME=$work/pulse-home pulseaudio -n -F "$work/pulse.pa" --exit-idle-time=-1 --daemonize=no \
    >/dev/null 2>&1 &
  pulse_pid=$!
  export PULSE_SERVER=unix:$work/pulse/native
  for _ in $(seq 100); do pactl info >/dev/null 2>&1 && return 0; sleep 0.1; done
}

tree() {  # pid and every descendant
  local pid=$1 child
  echo "$pid"
  for child in $(pgrep -P "$pid" || true); do tree "$child"; done
}
